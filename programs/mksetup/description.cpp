// Reads a JSON package description into a package to build and its output options.
#include "programs/mksetup/description.h"

#include "programs/mksetup/entries.h"
#include "programs/mksetup/jsonvalues.h"
#include "programs/mksetup/slices.h"
#include "programs/mksetup/sources.h"

namespace mksetup {

using nlohmann::json;

namespace {

// Sets only the options whose keys are present; for the others the defaults of TOutputOptions stay
// in force.
void ReadOutput(const TNode& node, const std::string& baseDir, TOutputOptions& output) {
  node.ExpectObject({"compression", "sliceSize", "layout", "singleFile", "dist", "autoDirs"});
  if (node.Has("compression")) {
    TNode c = node["compression"];
    // A value that is no string becomes "" and so gets the same error as an unknown word.
    std::string mode = c.Value().is_string() ? c.Value().get<std::string>() : "";
    if (mode != "deflate" && mode != "stored") c.Fail("expected \"deflate\" or \"stored\"");
    output.Build.Mode = mode == "stored" ? TBlockMode::Stored : TBlockMode::Deflated;
  }
  if (node.Has("sliceSize")) {
    TNode s = node["sliceSize"];
    std::int64_t size = ReadInteger(s, 0, 0x7FFFFFFF);
    // 0 passes as "no limit"; sizes from 1 up to just below kMinSliceSize are refused.
    if (size != 0 && size < kMinSliceSize)
      s.Fail("a slice must hold at least " + std::to_string(kMinSliceSize) +
             " bytes (0: no limit)");
    output.Build.SliceSize = static_cast<std::uint32_t>(size);
  }
  if (node.Has("layout")) {
    TNode l = node["layout"];
    std::string layout = l.Value().is_string() ? l.Value().get<std::string>() : "";
    if (layout != "flat" && layout != "disks") l.Fail("expected \"flat\" or \"disks\"");
    output.Layout = layout == "disks" ? TLayout::DiskFolders : TLayout::Flat;
  }
  if (node.Has("dist")) output.Dist = ReadBool(node["dist"]);
  if (node.Has("autoDirs")) output.AutoDirs = ReadBool(node["autoDirs"]);
  if (node.Has("singleFile")) {
    TNode s = node["singleFile"];
    if (s.Value().is_boolean()) {
      output.SingleFile = s.Value().get<bool>();
      // This leaves the whole function, so singleFile has to remain the last key read; a key
      // handled after it would be ignored whenever singleFile is a plain true or false.
      return;
    }
    s.ExpectObject({"name", "prefix"});
    // Giving an object turns single-file mode on by itself; name and prefix are both optional.
    output.SingleFile = true;
    if (s.Has("name")) {
      TNode name = s["name"];
      if (!name.Value().is_string() || name.Value().get<std::string>().empty() ||
          name.Value().get<std::string>().find('/') != std::string::npos)
        name.Fail("expected a file name");
      output.SingleFileName = name.Value().get<std::string>();
    }
    if (s.Has("prefix")) {
      TNode prefix = s["prefix"];
      if (prefix.Value().is_string()) {
        output.Prefix = prefix.Value().get<std::string>();
      } else {
        prefix.ExpectObject({"file"});
        if (!prefix.Has("file") || !prefix["file"].Value().is_string())
          prefix.Fail("expected a string or an object with \"file\"");
        try {
          output.Prefix =
              ReadHostFile(HostPath(baseDir, prefix["file"].Value().get<std::string>()));
        } catch (const EDescriptionError&) {
          throw;
        } catch (const Exception& e) {
          // An error that already names its place passes through unchanged above; any other
          // Exception from reading the file is tied to the "file" value, so the user sees which
          // entry caused it.
          prefix["file"].Fail(e.Message());
        }
      }
    }
  }
}

}  // namespace

TDescription ParseDescription(const std::string& jsonText, const std::string& baseDir,
                              win::FILETIME defaultTime) {
  json root;
  try {
    root = json::parse(jsonText);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    size_t tag = what.find("] ");
    throw EDescriptionError(
        "", "not valid JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
  } catch (const json::exception&) {
    // The parser's other refusal: a number beyond what it can hold (0.060E4000).
    throw EDescriptionError("", "not valid JSON: a number is too large");
  }
  TNode top(root, "");
  top.ExpectObject({"header", "LicenseText", "InfoBeforeText", "InfoAfterText", "output", "dirs",
                    "files", "icons", "ini", "registry", "installDelete", "uninstallDelete", "run",
                    "uninstallRun"});
  TDescription desc;
  // The context holds a pointer to desc.Notes, so what the readers note lands directly in the
  // result; desc must therefore exist before the context and outlive it.
  TEntryContext context{baseDir, defaultTime, &desc.Notes};
  // The header is the only required key; every other one may be absent.
  if (!top.Has("header")) top.Fail("the description needs a \"header\"");
  ReadHeader(top["header"], desc.Package.Data.Header);
  if (top.Has("LicenseText"))
    desc.Package.Data.LicenseText = ReadTextSource(top["LicenseText"], context);
  if (top.Has("InfoBeforeText"))
    desc.Package.Data.InfoBeforeText = ReadTextSource(top["InfoBeforeText"], context);
  if (top.Has("InfoAfterText"))
    desc.Package.Data.InfoAfterText = ReadTextSource(top["InfoAfterText"], context);
  if (top.Has("output")) ReadOutput(top["output"], baseDir, desc.Output);
  ReadEntries(top, context, desc.Package);
  return desc;
}

TDescription ReadDescription(const std::string& path) {
  // Read outside the try block, so a failure to read the description itself is not rewritten by
  // the handler below.
  std::string text = ReadHostFile(path);
  std::string baseDir = ".";
  size_t slash = path.rfind('/');
  // Relative paths start at the description's own folder: "pkg/a.json" gives "pkg", "/a.json"
  // gives "/" and "a.json" keeps ".".
  if (slash != std::string::npos) baseDir = slash == 0 ? "/" : path.substr(0, slash);
  try {
    // Entries made from inline text take the description file's time, so their stamps do not
    // depend on when the build runs.
    TDescription desc = ParseDescription(text, baseDir, HostFileTime(path));
    for (std::string& note : desc.Notes)
      note = path + ": " + note;
    return desc;
  } catch (const EDescriptionError& e) {
    // ParseDescription is not told the file's name, so its error is raised anew with the path in
    // front, keeping the pointer and the detail.
    throw EDescriptionError(path, e.Pointer, e.Detail);
  }
}

}  // namespace mksetup
