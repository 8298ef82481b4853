// Prints what a package holds, as the setup program reads it.
#include "programs/mksetup/dump.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/base/codepage.h"
#include "programs/mksetup/description.h"
#include "programs/mksetup/names.h"
#include "programs/mksetup/unpack.h"
#include "setup/setupdata.h"
#include "zlibio/hostfile.h"

namespace mksetup {

namespace {

// Escaping after the conversion is sound because UTF-8 builds its multi-byte characters only from
// bytes of 0x80 and up, so none of them can look like a control character. Backslashes and quotes
// pass unchanged: the result is for reading, not for parsing back.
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

// Pads to eight digits, so 255 gives 0x000000FF; with the closing NUL that takes 11 of the 16
// characters.
std::string Hex(std::uint32_t value) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", value);
  return hex;
}

// Each value packs two versions: the low 16 bits for Windows, the high 16 bits for Windows NT. A
// min of 0x04000000 gives "windows 0/nt " followed by VersionText(0x0400). A before of 0 prints no
// upper limit.
std::string Versions(std::uint32_t min, std::uint32_t before) {
  auto half = [](std::uint16_t word) { return word == 0 ? std::string("0") : VersionText(word); };
  std::string text = "windows " + half(min & 0xFFFF) + "/nt " + half(min >> 16);
  if (before != 0) text += ", before " + half(before & 0xFFFF) + "/" + half(before >> 16);
  return text;
}

std::string FileTimeText(const win::FILETIME& ft) {
  std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // A FILETIME counts units of 100 ns from 1601, and 11644473600 is the number of seconds from
  // there to 1970. Thus 116444736000000000 ticks give second 0, 1970-01-01 00:00:00. The
  // subtraction is signed so that earlier dates become negative and do not wrap.
  std::int64_t seconds = static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
  time_t t = static_cast<time_t>(seconds);
  struct tm utc;
  // Applies no time zone, so the stored clock reading is printed as it is, whatever the zone of
  // the host.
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

// The count comes from the header and the list holds what was loaded for the chosen Windows. With
// 3 entries loaded and a count of 5 it prints "(3 of 5, the others are for other Windows
// versions)"; equal numbers print just the one.
template <class T>
void Heading(std::ostream& out, const char* name, const std::vector<std::unique_ptr<T>>& list,
             std::int32_t count) {
  out << name << " (" << list.size();
  if (static_cast<std::int32_t>(list.size()) != count && count > 0)
    out << " of " << count << ", the others are for other Windows versions";
  out << ")\n";
}

// Shows the size and at most the first three lines. The size is that of the stored code page text,
// not of the longer or shorter UTF-8 form printed below it.
void PrintText(std::ostream& out, const char* name, const std::string& text) {
  if (text.empty()) return;
  out << name << " (" << text.size() << " bytes)\n";
  std::string utf8 = win::AnsiToUtf8(text);
  size_t start = 0;
  // Testing start against the size keeps a final line end from adding an empty line: "a\r\nb\r\n"
  // prints a and b only.
  for (int line = 0; line < 3 && start < utf8.size(); ++line) {
    size_t end = utf8.find('\n', start);
    std::string piece =
        utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Lines are split at LF, so the CR of a CR LF pair is still at the end of the piece.
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    out << "  | " << piece << "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

// Returns false only when CheckFiles is on and some file did not unpack. Errors in opening the
// file or reading its setup data are not caught here and go to the caller.
bool DumpPackage(const std::string& setupFile, const TDumpOptions& options, std::ostream& out) {
  THostFileSource source(setupFile);
  // The chosen Windows version decides which entries are loaded, so one package can give different
  // listings for different versions.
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
  // One index walks both lists, so they must stay parallel: dropping an entry from one alone would
  // pair a file with another file's location.
  for (size_t i = 0; i < data->FileEntries.size(); ++i) {
    const TFileItem& f = *data->FileEntries[i];
    const TFileDataItem& p = *data->FileDataEntries[i];
    // An uninstall program entry may come without a DestName, as ReadFile in entries.cpp allows,
    // so a fixed label stands in for it.
    out << "  " << ((f.Flags & fxUninstallProgram) ? "(uninstall program)" : Utf8(f.DestName))
        << "  " << f.UncompressedSize << " bytes, " << f.CompressedSize << " packed, ";
    // With a data offset, everything lies in one file and slice numbers would mean nothing.
    // Otherwise a file from slice 1, offset 500, into slice 2 prints "SETUP.1 at 500 to SETUP.2".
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
    // The check is the unpacking itself: only whether it throws matters. Catching inside the loop
    // marks the damaged file and lets the listing go on with the next one.
    if (options.CheckFiles) {
      try {
        UnpackFile({setupFile, options.FileDataOffset}, f, p);
        out << "  [unpacks ok]";
      } catch (const std::exception& e) {
        out << "  [DAMAGED: " << e.what() << "]";
        allGood = false;
      }
    }
    out << "\n";
  }

  Heading(out, "icons", data->IconEntries, h.IconCount);
  for (const auto& c : data->IconEntries) {
    out << "  " << Utf8(c->IconName) << " -> " << Utf8(c->Target);
    if (!c->Parameters.empty()) out << " " << Utf8(c->Parameters);
    if (!c->WorkingDir.empty()) out << ", in " << Utf8(c->WorkingDir);
    // The index picks an icon within IconFile, so it is shown only together with one.
    if (!c->IconFile.empty()) out << ", icon " << Utf8(c->IconFile) << "," << c->IconIndex;
    out << "  " << FlagNames(c->Flags, kIconFlags) << "\n";
  }

  Heading(out, "ini", data->IniEntries, h.IniCount);
  // An empty IniFile is shown as WIN.INI without quotes, which tells it from an entry that names
  // that file itself, since Utf8 adds quotes.
  for (const auto& n : data->IniEntries)
    out << "  " << (n->IniFile.empty() ? std::string("WIN.INI") : Utf8(n->IniFile)) << " ["
        << win::AnsiToUtf8(n->Section) << "] " << Utf8(n->Key) << " = " << Utf8(n->Value) << "  "
        << FlagNames(n->Flags, kIniFlags) << "\n";

  Heading(out, "registry", data->RegEntries, h.RegCount);
  for (const auto& g : data->RegEntries) {
    out << "  " << EnumName(g->RootKey, kRootKeys) << "\\" << win::AnsiToUtf8(g->SubKey) << "  "
        << (g->ValueName.empty() ? std::string("(default)") : Utf8(g->ValueName)) << " "
        << EnumName(g->ValueType, kValueTypes);
    // The number is stored low byte first, so the loop starts at the highest: 10 01 00 00 gives
    // 0x110, printed as 272. Data of fewer than 4 bytes fails this test and is printed as text by
    // the last branch.
    if (g->ValueType == rdNumber && g->ValueData.size() >= 4) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(g->ValueData[i]);
      out << " " << v;
    } else if (g->ValueType == rdBytes) {
      for (char c : g->ValueData) {
        // Exactly a space, two digits and the closing NUL. The cast to an unsigned byte matters: a
        // negative char would widen to eight digits and be cut.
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

  // Unlike the icons, run entries show Parameters and WorkingDir even when empty, as a pair of
  // quotes.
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
