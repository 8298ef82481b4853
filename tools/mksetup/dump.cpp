#include "tools/mksetup/dump.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/codepage.h"
#include "setup/setupdata.h"
#include "tools/mksetup/description.h"
#include "tools/mksetup/names.h"
#include "tools/mksetup/slices.h"
#include "zlibio/hostfile.h"
#include "zlibio/inflatestream.h"

namespace mksetup {

namespace {

std::string Utf8(const std::string& ansi) {
  std::string text;
  for (char c : win::AnsiToUtf8(ansi)) {
    // Show control characters (a NUL inside a string, line ends) visibly.
    if (c == '\0')
      text += "\\0";
    else if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else
      text += c;
  }
  return "\"" + text + "\"";
}

std::string Hex(std::uint32_t value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", value);
  return hex;
}

std::string Versions(std::uint32_t min, std::uint32_t before) {
  auto half = [](std::uint16_t word) { return word == 0 ? std::string("0") : VersionText(word); };
  std::string text = "windows " + half(min & 0xFFFF) + "/nt " + half(min >> 16);
  if (before != 0) text += ", before " + half(before & 0xFFFF) + "/" + half(before >> 16);
  return text;
}

std::string FileTimeText(const win::FILETIME& ft) {
  std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  std::int64_t seconds = static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
  time_t t = static_cast<time_t>(seconds);
  struct tm utc;
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

std::string VersionOf(const TFileItem& f) {
  if (!(f.Flags2 & fxVersionKnown)) return "";
  std::uint32_t ms = static_cast<std::uint32_t>(f.VersionMS);
  std::uint32_t ls = static_cast<std::uint32_t>(f.VersionLS);
  return ", version " + std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
         std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string SlicePath(const std::string& setupFile, int n) {
  std::string dir = DirOf(setupFile);
  std::string name = "SETUP." + std::to_string(n);
  if (Exists(dir + "/" + name)) return dir + "/" + name;
  std::string sibling = dir + "/../DISK" + std::to_string(n) + "/" + name;
  if (Exists(sibling)) return sibling;
  throw Exception("slice file " + name + " not found beside the setup data or in DISK" +
                  std::to_string(n));
}

// The compressed stream's zlib bytes, gathered across slice files.
std::string GatherStream(const std::string& setupFile, const TDumpOptions& options,
                         const TFileItem& file, const TFileDataItem& place) {
  std::string zlib;
  std::string id;
  if (options.FileDataOffset != 0) {
    std::string all = ReadHostFile(setupFile);
    std::int64_t start = options.FileDataOffset + place.StartOffset;
    if (start < 0 || start + 4 + file.CompressedSize > static_cast<std::int64_t>(all.size()))
      throw Exception("the stream runs past the end of the file");
    id = all.substr(start, 4);
    zlib = all.substr(start + 4, file.CompressedSize);
  } else {
    int slice = place.FirstSlice;
    std::int64_t position = place.StartOffset;
    std::int64_t left = 4 + static_cast<std::int64_t>(file.CompressedSize);
    std::string data;
    while (left > 0) {
      std::string bytes = ReadHostFile(SlicePath(setupFile, slice));
      if (bytes.size() < kSliceHeaderSize || bytes.compare(0, 8, kSliceId, 8) != 0)
        throw Exception("SETUP." + std::to_string(slice) + " is not a data slice file");
      std::uint32_t size = static_cast<std::uint8_t>(bytes[8]) |
                           static_cast<std::uint8_t>(bytes[9]) << 8 |
                           static_cast<std::uint8_t>(bytes[10]) << 16 |
                           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[11])) << 24;
      if (size != bytes.size())
        throw Exception("SETUP." + std::to_string(slice) + " has a wrong size in its header");
      if (position > static_cast<std::int64_t>(bytes.size()))
        throw Exception("the stream starts past the end of SETUP." + std::to_string(slice));
      std::int64_t take = std::min<std::int64_t>(left, bytes.size() - position);
      data.append(bytes, position, take);
      left -= take;
      if (left > 0 && slice == place.LastSlice)
        throw Exception("the stream runs past its last slice SETUP." + std::to_string(slice));
      ++slice;
      position = kSliceHeaderSize;
    }
    id = data.substr(0, 4);
    zlib = data.substr(4);
  }
  if (id != std::string(FileDataStreamID, FileDataStreamIDSize))
    throw Exception("no file data stream ID at the stream's start");
  return zlib;
}

struct TMemoryStreams {
  const std::string* In = nullptr;
  size_t Read = 0;
  std::string Out;
};

std::int32_t ReadMemory(void* buffer, std::int32_t capacity, void* context) {
  auto* s = static_cast<TMemoryStreams*>(context);
  size_t n = std::min<size_t>(capacity, s->In->size() - s->Read);
  std::memcpy(buffer, s->In->data() + s->Read, n);
  s->Read += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t WriteMemory(const void* buffer, std::int32_t count, void* context) {
  static_cast<TMemoryStreams*>(context)->Out.append(static_cast<const char*>(buffer), count);
  return count;
}

template <class T>
void Heading(std::ostream& out, const char* name, const std::vector<std::unique_ptr<T>>& list,
             std::int32_t count) {
  out << name << " (" << list.size();
  if (static_cast<std::int32_t>(list.size()) != count && count > 0)
    out << " of " << count << ", the others are for other Windows versions";
  out << ")\n";
}

void PrintText(std::ostream& out, const char* name, const std::string& text) {
  if (text.empty()) return;
  out << name << " (" << text.size() << " bytes)\n";
  std::string utf8 = win::AnsiToUtf8(text);
  size_t start = 0;
  for (int line = 0; line < 3 && start < utf8.size(); ++line) {
    size_t end = utf8.find('\n', start);
    std::string piece =
        utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    out << "  | " << piece << "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

std::string UnpackFile(const std::string& setupFile, const TDumpOptions& options,
                       const TFileItem& file, const TFileDataItem& place) {
  std::string zlib = GatherStream(setupFile, options, file, place);
  TMemoryStreams streams;
  streams.In = &zlib;
  std::uint32_t adler = 0;
  InflateStream(ReadMemory, WriteMemory, &streams, adler);
  if (static_cast<std::int64_t>(streams.Out.size()) != file.UncompressedSize)
    throw Exception("unpacks to " + std::to_string(streams.Out.size()) + " bytes, not " +
                    std::to_string(file.UncompressedSize));
  if (adler != file.Adler) throw Exception("the contents' Adler-32 does not match");
  return streams.Out;
}

bool DumpPackage(const std::string& setupFile, const TDumpOptions& options, std::ostream& out) {
  THostFileSource source(setupFile);
  std::unique_ptr<TSetupData> data =
      ReadSetupData(source, options.SetupDataOffset, options.Windows);
  const TSetupDataHeader& h = data->SetupHeader;
  out << "setup data " << setupFile << " (" << source.Size() << " bytes), as "
      << (options.Windows.IsNTPlatform ? "Windows NT " : "Windows ")
      << VersionText(options.Windows.WindowsVersion) << " reads it\n";
  out << "header\n"
      << "  ProductName         " << Utf8(h.ProductName) << "\n"
      << "  ProductTitle        " << Utf8(h.ProductTitle) << "\n"
      << "  CornerText          " << Utf8(h.CornerText) << "\n"
      << "  DefaultDir          " << Utf8(h.DefaultDir) << "\n"
      << "  DefaultGroup        " << Utf8(h.DefaultGroup) << "\n"
      << "  UninstallIconTitle  " << Utf8(h.UninstallIconTitle) << "\n"
      << "  versions            " << Versions(h.MinVersion, h.BeforeVersion) << "\n"
      << "  BackColor           " << Hex(h.BackColor) << "\n"
      << "  Options             " << FlagNames(h.Options, kHeaderOptions) << "\n";
  PrintText(out, "LicenseText", data->LicenseText);
  PrintText(out, "InfoBeforeText", data->InfoBeforeText);
  PrintText(out, "InfoAfterText", data->InfoAfterText);

  Heading(out, "dirs", data->DirEntries, h.DirCount);
  for (const auto& d : data->DirEntries)
    out << "  " << Utf8(d->DirName) << "  " << FlagNames(d->Flags, kDirFlags) << "\n";

  bool allGood = true;
  Heading(out, "files", data->FileEntries, h.FileCount);
  for (size_t i = 0; i < data->FileEntries.size(); ++i) {
    const TFileItem& f = *data->FileEntries[i];
    const TFileDataItem& p = *data->FileDataEntries[i];
    out << "  " << Utf8(f.DestName) << "  " << f.UncompressedSize << " bytes, " << f.CompressedSize
        << " packed, ";
    if (options.FileDataOffset != 0)
      out << "at " << p.StartOffset << " of the data area";
    else if (p.FirstSlice == p.LastSlice)
      out << "SETUP." << p.FirstSlice << " at " << p.StartOffset;
    else
      out << "SETUP." << p.FirstSlice << " at " << p.StartOffset << " to SETUP." << p.LastSlice;
    out << ", " << FileTimeText(f.FileTime) << VersionOf(f) << "\n    "
        << EnumName(f.CopyMode, kCopyModes) << "  " << FlagNames(f.Flags, kFileFlags) << "  "
        << FlagNames(f.Flags2, kFileFlags2);
    if (!f.FontName.empty()) out << "  font " << Utf8(f.FontName);
    if (f.Attributes) out << "  " << FlagNames(f.Attributes, kAttributes);
    if (options.CheckFiles) {
      try {
        UnpackFile(setupFile, options, f, p);
        out << "  [unpacks ok]";
      } catch (const std::exception& e) {
        out << "  [DAMAGED: " << e.what() << "]";
        allGood = false;
      }
    }
    out << "\n";
  }

  Heading(out, "icons", data->IconEntries, h.IconCount);
  for (const auto& c : data->IconEntries)
    out << "  " << Utf8(c->IconName) << " -> " << Utf8(c->Target) << "  parameters "
        << Utf8(c->Parameters) << ", in " << Utf8(c->WorkingDir) << ", icon " << Utf8(c->IconFile)
        << "," << c->IconIndex << "  " << FlagNames(c->Flags, kIconFlags) << "\n";

  Heading(out, "ini", data->IniEntries, h.IniCount);
  for (const auto& n : data->IniEntries)
    out << "  " << (n->IniFile.empty() ? std::string("WIN.INI") : Utf8(n->IniFile)) << " ["
        << win::AnsiToUtf8(n->Section) << "] " << Utf8(n->Key) << " = " << Utf8(n->Value) << "  "
        << FlagNames(n->Flags, kIniFlags) << "\n";

  Heading(out, "registry", data->RegEntries, h.RegCount);
  for (const auto& g : data->RegEntries) {
    out << "  " << EnumName(g->RootKey, kRootKeys) << "\\" << win::AnsiToUtf8(g->SubKey) << "  "
        << (g->ValueName.empty() ? std::string("(default)") : Utf8(g->ValueName)) << " "
        << EnumName(g->ValueType, kValueTypes);
    if (g->ValueType == rdNumber && g->ValueData.size() >= 4) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(g->ValueData[i]);
      out << " " << v;
    } else if (g->ValueType == rdBytes) {
      for (char c : g->ValueData) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", static_cast<std::uint8_t>(c));
        out << hex;
      }
    } else if (g->ValueType != rdKeyOnly) {
      out << " " << Utf8(g->ValueData);
    }
    out << "  " << FlagNames(g->Flags, kRegFlags) << "\n";
  }

  Heading(out, "installDelete", data->InstallDeleteEntries, h.InstallDeleteCount);
  for (const auto& d : data->InstallDeleteEntries)
    out << "  " << Utf8(d->Name) << "  " << EnumName(d->DeleteKind, kDeleteKinds) << "\n";
  Heading(out, "uninstallDelete", data->UninstallDeleteEntries, h.UninstallDeleteCount);
  for (const auto& d : data->UninstallDeleteEntries)
    out << "  " << Utf8(d->Name) << "  " << EnumName(d->DeleteKind, kDeleteKinds) << "\n";

  Heading(out, "run", data->RunEntries, h.RunCount);
  for (const auto& r : data->RunEntries)
    out << "  " << Utf8(r->FileName) << " " << Utf8(r->Parameters) << ", in " << Utf8(r->WorkingDir)
        << "  " << FlagNames(r->Flags, kRunFlags) << "\n";
  Heading(out, "uninstallRun", data->UninstallRunEntries, h.UninstallRunCount);
  for (const auto& r : data->UninstallRunEntries)
    out << "  " << Utf8(r->FileName) << " " << Utf8(r->Parameters) << ", in " << Utf8(r->WorkingDir)
        << "  " << FlagNames(r->Flags, kRunFlags) << "\n";
  return allGood;
}

}  // namespace mksetup
