// Reads the header and the entry lists of a JSON package description into records.
#include "programs/mksetup/entries.h"

#include "programs/mksetup/sources.h"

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
  ReadList(top, "uninstallDelete", context, ReadDelete, d.UninstallDeletes);
  ReadList(top, "run", context, ReadRun, d.RunEntries);
  ReadList(top, "uninstallRun", context, ReadRun, d.UninstallRunEntries);
}

}  // namespace mksetup
