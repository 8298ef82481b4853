// Reads a JSON package description into a package to build and its output options.
#include "programs/mksetup/description.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "programs/mksetup/entries.h"
#include "programs/mksetup/jsonvalues.h"
#include "programs/mksetup/slices.h"
#include "programs/mksetup/textfile.h"

namespace mksetup {

using nlohmann::json;

std::string ReadHostFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    throw Exception("cannot read \"" + path + "\": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw Exception("\"" + path + "\" is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("cannot read \"" + path + "\": " + std::strerror(errno));
  std::string data(static_cast<size_t>(st.st_size), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (in.gcount() != static_cast<std::streamsize>(data.size()) || in.peek() != EOF)
    throw Exception("cannot read \"" + path + "\": it changed while being read");
  return data;
}

win::FILETIME HostFileTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return win::FILETIME{};
  struct tm local;
  localtime_r(&st.st_mtime, &local);
  return MakeFileTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

namespace {

std::string HostPath(const std::string& baseDir, const std::string& path) {
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

}  // namespace

std::string ReadTextSource(const TNode& node, const TEntryContext& context) {
  if (node.Value().is_string()) return ReadText(node);
  node.ExpectObject({"file", "encoding"});
  if (!node.Has("file")) node.Fail("expected a string or an object with \"file\"");
  TNode file = node["file"];
  if (!file.Value().is_string()) file.Fail("expected a path");
  TTextEncoding encoding = TTextEncoding::Detect;
  if (node.Has("encoding")) {
    TNode enc = node["encoding"];
    if (!enc.Value().is_string() || !EncodingNamed(enc.Value().get<std::string>(), encoding))
      enc.Fail("expected \"utf-8\" or \"gbk\"");
  }
  const std::string path = HostPath(context.BaseDir, file.Value().get<std::string>());
  try {
    TTextFile text = DecodeTextFile(ReadHostFile(path), encoding, path);
    if (text.Assumed && context.Notes)
      context.Notes->push_back(file.Pointer() + ": \"" + ValidUtf8(path) + "\" was read as " +
                               EncodingText(text.ReadAs) + ": " + text.WhyNotUtf8 +
                               " is not UTF-8");
    return text.Text;
  } catch (const EDescriptionError&) {
    throw;
  } catch (const Exception& e) {
    file.Fail(e.Message());
  }
}

namespace {

void ReadOutput(const TNode& node, const std::string& baseDir, TOutputOptions& output) {
  node.ExpectObject({"compression", "sliceSize", "layout", "singleFile", "dist"});
  if (node.Has("compression")) {
    TNode c = node["compression"];
    std::string mode = c.Value().is_string() ? c.Value().get<std::string>() : "";
    if (mode != "deflate" && mode != "stored") c.Fail("expected \"deflate\" or \"stored\"");
    output.Build.Mode = mode == "stored" ? TBlockMode::Stored : TBlockMode::Deflated;
  }
  if (node.Has("sliceSize")) {
    TNode s = node["sliceSize"];
    std::int64_t size = ReadInteger(s, 0, 0x7FFFFFFF);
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
  if (node.Has("singleFile")) {
    TNode s = node["singleFile"];
    if (s.Value().is_boolean()) {
      output.SingleFile = s.Value().get<bool>();
      return;
    }
    s.ExpectObject({"name", "prefix"});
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
  }
  TNode top(root, "");
  top.ExpectObject({"header", "LicenseText", "InfoBeforeText", "InfoAfterText", "output", "dirs",
                    "files", "icons", "ini", "registry", "installDelete", "uninstallDelete", "run",
                    "uninstallRun"});
  TDescription desc;
  TEntryContext context{baseDir, defaultTime, &desc.Notes};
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
  std::string text = ReadHostFile(path);
  std::string baseDir = ".";
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) baseDir = slash == 0 ? "/" : path.substr(0, slash);
  try {
    TDescription desc = ParseDescription(text, baseDir, HostFileTime(path));
    for (std::string& note : desc.Notes)
      note = path + ": " + note;
    return desc;
  } catch (const EDescriptionError& e) {
    throw EDescriptionError(path, e.Pointer, e.Detail);
  }
}

}  // namespace mksetup
