// Reads the header and the entry lists of a JSON package description into records.
#include "tools/mksetup/entries.h"

#include "tools/mksetup/description.h"
#include "tools/mksetup/names.h"

namespace mksetup {

namespace {

// Small readers for optional fields: each leaves the target alone when the key is absent.
void Text(const TNode& n, const char* key, std::string& out, bool required = false) {
  // The requirement concerns only the presence of the key; this function does not look at whether
  // the text is empty.
  if (n.Has(key))
    out = ReadText(n[key]);
  else if (required)
    n.Fail(std::string("the field \"") + key + "\" is required");
}
// 0xFF is the largest value the target byte can hold; it is given to ReadFlags as the limit so
// that the cast has nothing to cut off.
void Flags8(const TNode& n, const char* key, const TNameTable& names, std::uint8_t& out) {
  if (n.Has(key)) out = static_cast<std::uint8_t>(ReadFlags(n[key], names, 0xFF));
}
void Enum8(const TNode& n, const char* key, const TNameTable& names, std::uint8_t& out) {
  if (n.Has(key)) out = static_cast<std::uint8_t>(ReadEnum(n[key], names, 0xFF));
}
// Unlike the other readers, this one writes MinVersion even when the key is absent, replacing
// whatever the record held. BeforeVersion keeps the record's own default.
template <class T>
void Versions(const TNode& n, T& record) {
  record.MinVersion = n.Has("MinVersion") ? ReadVersionRange(n["MinVersion"]) : kDefaultMinVersion;
  if (n.Has("BeforeVersion")) record.BeforeVersion = ReadVersionRange(n["BeforeVersion"]);
}

// Here and in the other readers, the keys given to ExpectObject are the same as those read below,
// so a new field belongs in both places. The unused context gives the signature that ReadList
// calls.
TDirItem ReadDir(const TNode& n, const TEntryContext&) {
  n.ExpectObject({"DirName", "MinVersion", "BeforeVersion", "Flags"});
  TDirItem r;
  Text(n, "DirName", r.DirName, true);
  Versions(n, r);
  Flags8(n, "Flags", kDirFlags, r.Flags);
  return r;
}

// Returns the file's bytes and sets its time stamp through the last parameter. Only a host file
// brings a time of its own; inline content keeps the default.
std::string FileContents(const TNode& n, const TEntryContext& context, win::FILETIME& time) {
  // Adds up three yes-or-no answers, so both 0 (nothing given) and 2 or 3 (conflicting sources)
  // are refused.
  int sources = n.Has("source") + n.Has("text") + n.Has("bytes");
  if (sources != 1) n.Fail("a file needs exactly one of \"source\", \"text\" and \"bytes\"");
  time = context.DefaultTime;
  if (n.Has("text")) return ReadTextSource(n["text"], context);
  if (n.Has("bytes")) return ReadBytes(n["bytes"]);
  TNode source = n["source"];
  // Refusing an empty path here matters because the next step would turn it into BaseDir itself.
  if (!source.Value().is_string() || source.Value().get<std::string>().empty())
    source.Fail("expected a path");
  std::string path = source.Value().get<std::string>();
  // With a BaseDir of /pkg, "bin/a.exe" becomes /pkg/bin/a.exe, while a path starting with a slash
  // is used as it is.
  if (path[0] != '/') path = context.BaseDir + "/" + path;
  try {
    std::string contents = ReadHostFile(path);
    time = HostFileTime(path);
    return contents;
  } catch (const EDescriptionError&) {
    // Passed on unchanged, so that the next handler does not report it a second time at this node.
    throw;
  } catch (const Exception& e) {
    // Turns a plain file error into one tied to the "source" field, so that the message points
    // into the description.
    source.Fail(e.Message());
  }
}

void ReadFile(const TNode& n, const TEntryContext& context, TPackage& package) {
  n.ExpectObject({"DestName", "FontName", "MinVersion", "BeforeVersion", "FileTime", "VersionMS",
                  "VersionLS", "version", "Attributes", "CopyMode", "Flags", "Flags2", "source",
                  "text", "bytes"});
  TFileItem r;
  // Read before DestName, because fxUninstallProgram decides whether that name is required.
  Flags8(n, "Flags", kFileFlags, r.Flags);
  Text(n, "DestName", r.DestName, (r.Flags & fxUninstallProgram) == 0);
  Text(n, "FontName", r.FontName);
  Versions(n, r);
  std::string contents = FileContents(n, context, r.FileTime);
  // Must follow FileContents, which sets the time itself; an explicit FileTime then wins over the
  // host file's time.
  if (n.Has("FileTime")) r.FileTime = ReadFileTime(n["FileTime"]);
  // Must come before the version: this assigns the whole byte and would wipe out the
  // fxVersionKnown bit added below.
  Flags8(n, "Flags2", kFileFlags2, r.Flags2);
  // The combined form sets both halves and marks the version as known. VersionMS and VersionLS set
  // only the numbers, so there the flag has to come from Flags2.
  if (n.Has("version")) {
    if (n.Has("VersionMS") || n.Has("VersionLS"))
      n["version"].Fail("give either \"version\" or \"VersionMS\"/\"VersionLS\"");
    std::tie(r.VersionMS, r.VersionLS) = ReadFileVersion(n["version"]);
    r.Flags2 |= fxVersionKnown;
  }
  // The range takes signed and unsigned spellings of the same 32 bits: -1 and 4294967295 store the
  // same value.
  if (n.Has("VersionMS"))
    r.VersionMS = static_cast<std::int32_t>(ReadInteger(n["VersionMS"], INT32_MIN, UINT32_MAX));
  if (n.Has("VersionLS"))
    r.VersionLS = static_cast<std::int32_t>(ReadInteger(n["VersionLS"], INT32_MIN, UINT32_MAX));
  if (n.Has("Attributes")) r.Attributes = ReadFlags(n["Attributes"], kAttributes, 0xFFFFFFFF);
  Enum8(n, "CopyMode", kCopyModes, r.CopyMode);
  package.AddFile(r, contents);
}

TIconItem ReadIcon(const TNode& n, const TEntryContext&) {
  n.ExpectObject({"IconName", "Target", "Parameters", "WorkingDir", "IconFile", "MinVersion",
                  "BeforeVersion", "IconIndex", "Flags"});
  TIconItem r;
  Text(n, "IconName", r.IconName, true);
  Text(n, "Target", r.Target, true);
  Text(n, "Parameters", r.Parameters);
  Text(n, "WorkingDir", r.WorkingDir);
  Text(n, "IconFile", r.IconFile);
  Versions(n, r);
  // Takes the signed range only, so negative indexes pass but values above INT32_MAX do not.
  if (n.Has("IconIndex"))
    r.IconIndex = static_cast<std::int32_t>(ReadInteger(n["IconIndex"], INT32_MIN, INT32_MAX));
  Flags8(n, "Flags", kIconFlags, r.Flags);
  return r;
}

TIniItem ReadIni(const TNode& n, const TEntryContext&) {
  n.ExpectObject({"IniFile", "Section", "Key", "Value", "MinVersion", "BeforeVersion", "Flags"});
  TIniItem r;
  // Optional: a missing name stays empty, which the dump shows as WIN.INI. Only Section is
  // required.
  Text(n, "IniFile", r.IniFile);
  Text(n, "Section", r.Section, true);
  Text(n, "Key", r.Key);
  Text(n, "Value", r.Value);
  Versions(n, r);
  Flags8(n, "Flags", kIniFlags, r.Flags);
  return r;
}

TRegItem ReadReg(const TNode& n, const TEntryContext&) {
  n.ExpectObject({"RootKey", "SubKey", "ValueName", "ValueType", "ValueData", "MinVersion",
                  "BeforeVersion", "Flags"});
  TRegItem r;
  if (!n.Has("RootKey")) n.Fail("the field \"RootKey\" is required");
  r.RootKey = ReadEnum(n["RootKey"], kRootKeys, 0xFFFFFFFF);
  Text(n, "SubKey", r.SubKey, true);
  Text(n, "ValueName", r.ValueName);
  // The default follows from the data: text when ValueData is given, a bare key when not. It must
  // be set before Enum8, which changes it only if ValueType is present.
  r.ValueType = n.Has("ValueData") ? rdText : rdKeyOnly;
  Enum8(n, "ValueType", kValueTypes, r.ValueType);
  // The final type decides how the JSON value is read, so this has to come after ValueType.
  if (n.Has("ValueData")) {
    TNode data = n["ValueData"];
    if (r.ValueType == rdNumber) {
      std::uint32_t v = static_cast<std::uint32_t>(ReadInteger(data, INT32_MIN, UINT32_MAX));
      // Stores the low byte first whatever the host's byte order: 272, or 0x110, becomes 10 01 00
      // 00. DumpPackage puts the number together again in the same order.
      for (int i = 0; i < 4; ++i)
        r.ValueData.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    } else if (r.ValueType == rdBytes) {
      r.ValueData = ReadBytes(data);
    } else {
      r.ValueData = ReadText(data);
    }
  }
  Versions(n, r);
  Flags8(n, "Flags", kRegFlags, r.Flags);
  return r;
}

// Serves both installDelete and uninstallDelete; only the list that receives the record tells them
// apart.
TDeleteItem ReadDelete(const TNode& n, const TEntryContext&) {
  n.ExpectObject({"Name", "MinVersion", "BeforeVersion", "DeleteKind"});
  TDeleteItem r;
  Text(n, "Name", r.Name, true);
  Versions(n, r);
  Enum8(n, "DeleteKind", kDeleteKinds, r.DeleteKind);
  return r;
}

TRunItem ReadRun(const TNode& n, const TEntryContext&) {
  n.ExpectObject({"FileName", "Parameters", "WorkingDir", "MinVersion", "BeforeVersion", "Flags"});
  TRunItem r;
  Text(n, "FileName", r.FileName, true);
  Text(n, "Parameters", r.Parameters);
  Text(n, "WorkingDir", r.WorkingDir);
  Versions(n, r);
  Flags8(n, "Flags", kRunFlags, r.Flags);
  return r;
}

// Appends in the order of the description. A missing key is not an error and adds nothing.
template <class T, class F>
void ReadList(const TNode& top, const char* key, const TEntryContext& context, F read,
              std::vector<T>& out) {
  if (!top.Has(key)) return;
  for (const TNode& element : top[key].Elements())
    out.push_back(read(element, context));
}

}  // namespace

void ReadHeader(const TNode& n, TSetupDataHeader& h) {
  n.ExpectObject({"ProductName", "ProductTitle", "CornerText", "DefaultDir", "DefaultGroup",
                  "UninstallIconTitle", "MinVersion", "BeforeVersion", "BackColor", "Options"});
  Text(n, "ProductName", h.ProductName, true);
  // Set before the title is read, so that a description without ProductTitle shows the product
  // name; Text overwrites it only when the key is there.
  h.ProductTitle = h.ProductName;
  Text(n, "ProductTitle", h.ProductTitle);
  Text(n, "CornerText", h.CornerText);
  Text(n, "DefaultDir", h.DefaultDir);
  Text(n, "DefaultGroup", h.DefaultGroup);
  Text(n, "UninstallIconTitle", h.UninstallIconTitle);
  Versions(n, h);
  h.BackColor = n.Has("BackColor") ? ReadColor(n["BackColor"]) : kDefaultBackColor;
  // Options has 16 bits, hence the wider limit of 0xFFFF than the 0xFF used for the flag bytes of
  // the entries.
  if (n.Has("Options"))
    h.Options = static_cast<std::uint16_t>(ReadFlags(n["Options"], kHeaderOptions, 0xFFFF));
}

// Fills the package list by list; lists absent from the description stay as they were.
void ReadEntries(const TNode& top, const TEntryContext& context, TPackage& package) {
  TSetupContents& d = package.Data;
  ReadList(top, "dirs", context, ReadDir, d.Dirs);
  // Files do not go through ReadList, because ReadFile returns no record: it hands the record and
  // the file's contents together to AddFile.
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
