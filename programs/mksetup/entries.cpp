// Reads the header and the entry lists of a JSON package description into records.
#include "programs/mksetup/entries.h"

#include <cctype>

#include "programs/mksetup/sources.h"
#include "setup/dirconst.h"

namespace mksetup {

namespace {

// A required text must say something: an empty one would build a package that shows or
// installs nothing there (a caption "安装 - ", a file without a name).
void RequireText(const TNode& n, const char* key) {
  if (!n.Has(key)) n.Fail(std::string("the field \"") + key + "\" is required");
  const TNode value = n[key];
  if (value.Value().is_string() && value.Value().get<std::string>().empty())
    value.Fail(std::string("the field \"") + key + "\" must not be empty");
}

// A record from a description object: only its described fields and the extra keys may
// appear, the required ones must and must not be empty; absent fields keep the
// description's defaults.
template <class T>
T ReadRecord(const TNode& n, std::initializer_list<const char*> required,
             std::initializer_list<const char*> extraKeys = {}) {
  n.ExpectObject(DescribedKeys<T>(extraKeys));
  for (const char* key : required)
    RequireText(n, key);
  T record = DescribedDefaults<T>();
  ReadFields(n, record);
  return record;
}

TDirItem ReadDir(const TNode& n, const TEntryContext&) {
  return ReadRecord<TDirItem>(n, {"DirName"});
}

// The file's contents; time becomes their time stamp (the host file's, else the default).
// A host file is only checked here and read when the package is built.
TFileSource FileContents(const TNode& n, const TEntryContext& context, win::FILETIME& time) {
  int sources = n.Has("source") + n.Has("text") + n.Has("bytes");
  if (sources != 1) n.Fail("a file needs exactly one of \"source\", \"text\" and \"bytes\"");
  time = context.DefaultTime;
  if (n.Has("text")) return TFileSource::InMemory(ReadTextSource(n["text"], context));
  if (n.Has("bytes")) return TFileSource::InMemory(ReadBytes(n["bytes"]));
  TNode source = n["source"];
  if (!source.Value().is_string() || source.Value().get<std::string>().empty())
    source.Fail("expected a path");
  std::string path = source.Value().get<std::string>();
  if (path[0] != '/') path = context.BaseDir + "/" + path;
  try {
    CheckHostFile(path);
    time = HostFileTime(path);
    return TFileSource::HostFile(path);
  } catch (const EDescriptionError&) {
    throw;
  } catch (const Exception& e) {
    source.Fail(e.Message());
  }
}

void ReadFile(const TNode& n, const TEntryContext& context, TPackage& package) {
  TFileItem r = ReadRecord<TFileItem>(n, {}, {"version", "source", "text", "bytes"});
  if (n.Has("DestName") || (r.Flags & fxUninstallProgram) == 0) RequireText(n, "DestName");
  win::FILETIME sourceTime;
  TFileSource contents = FileContents(n, context, sourceTime);
  if (!n.Has("FileTime")) r.FileTime = sourceTime;
  if (n.Has("version")) {
    if (n.Has("VersionMS") || n.Has("VersionLS"))
      n["version"].Fail("give either \"version\" or \"VersionMS\"/\"VersionLS\"");
    std::tie(r.VersionMS, r.VersionLS) = ReadFileVersion(n["version"]);
    r.Flags2 |= fxVersionKnown;
  }
  package.Data.Files.push_back(r);
  package.FileContents.push_back(std::move(contents));
}

TIconItem ReadIcon(const TNode& n, const TEntryContext&) {
  return ReadRecord<TIconItem>(n, {"IconName", "Target"});
}

TIniItem ReadIni(const TNode& n, const TEntryContext&) {
  return ReadRecord<TIniItem>(n, {"Section"});
}

TRegItem ReadReg(const TNode& n, const TEntryContext&) {
  TRegItem r = ReadRecord<TRegItem>(n, {"RootKey", "SubKey"});
  // The uninstall never deletes a root key itself: such a record would only fail.
  if ((r.Flags & (gxRemoveKeyLater | gxRemoveEmptyKeyLater)) &&
      r.SubKey.find_first_not_of('\\') == std::string::npos)
    n["SubKey"].Fail(
        "a key removed at uninstall needs a subkey: the root key itself is never removed");
  if (!n.Has("ValueType")) r.ValueType = n.Has("ValueData") ? rdText : rdKeyOnly;
  // The data's form follows the value type.
  if (n.Has("ValueData")) {
    TNode data = n["ValueData"];
    if (r.ValueType == rdNumber) {
      std::uint32_t v = static_cast<std::uint32_t>(ReadInteger(data, INT32_MIN, UINT32_MAX));
      for (int i = 0; i < 4; ++i)
        r.ValueData.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    } else if (r.ValueType == rdBytes) {
      r.ValueData = ReadBytes(data);
    } else {
      r.ValueData = ReadText(data);
    }
  }
  return r;
}

TDeleteItem ReadDelete(const TNode& n, const TEntryContext&) {
  return ReadRecord<TDeleteItem>(n, {"Name"});
}

// Whether the name gives a full path once its constants are expanded: X:\..., \\server...,
// or a folder constant, alone or followed by "\".
bool NamesFullPath(const std::string& name) {
  const bool drive = name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) &&
                     name[1] == ':' && name[2] == '\\';
  if (drive || (name.size() > 2 && name.compare(0, 2, "\\\\") == 0)) return true;
  const std::size_t close = name.find('}');
  if (name.empty() || name[0] != '{' || close == std::string::npos) return false;
  if (name.compare(0, close + 2, "{sd}\\") == 0) return true;
  return IsFullPathConstant(name.substr(1, close - 1)) &&
         (close + 1 == name.size() || name[close + 1] == '\\');
}

// What the uninstall deletes must lie below a full path: a relative name would be taken
// from wherever the uninstaller runs, so the uninstall refuses it.
TDeleteItem ReadUninstallDelete(const TNode& n, const TEntryContext& context) {
  TDeleteItem r = ReadDelete(n, context);
  if (!NamesFullPath(r.Name))
    n["Name"].Fail(
        "an uninstall deletion must name a full path: X:\\..., \\\\server\\... or a folder "
        "constant such as {app}\\");
  return r;
}

TRunItem ReadRun(const TNode& n, const TEntryContext&) {
  return ReadRecord<TRunItem>(n, {"FileName"});
}

template <class T, class F>
void ReadList(const TNode& top, const char* key, const TEntryContext& context, F read,
              std::vector<T>& out) {
  if (!top.Has(key)) return;
  for (const TNode& element : top[key].Elements())
    out.push_back(read(element, context));
}

}  // namespace

void ReadHeader(const TNode& n, TSetupDataHeader& h) {
  h = ReadRecord<TSetupDataHeader>(n, {"ProductName"});
  if (!n.Has("ProductTitle")) h.ProductTitle = h.ProductName;
}

void ReadEntries(const TNode& top, const TEntryContext& context, TPackage& package) {
  TSetupContents& d = package.Data;
  ReadList(top, "dirs", context, ReadDir, d.Dirs);
  if (top.Has("files"))
    for (const TNode& element : top["files"].Elements())
      ReadFile(element, context, package);
  ReadList(top, "icons", context, ReadIcon, d.Icons);
  ReadList(top, "ini", context, ReadIni, d.IniEntries);
  ReadList(top, "registry", context, ReadReg, d.RegEntries);
  ReadList(top, "installDelete", context, ReadDelete, d.InstallDeletes);
  ReadList(top, "uninstallDelete", context, ReadUninstallDelete, d.UninstallDeletes);
  ReadList(top, "run", context, ReadRun, d.RunEntries);
  ReadList(top, "uninstallRun", context, ReadRun, d.UninstallRunEntries);
}

}  // namespace mksetup
