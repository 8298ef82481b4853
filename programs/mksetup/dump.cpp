// Prints what a package holds, as the setup program reads it.
#include "programs/mksetup/dump.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "programs/mksetup/description.h"
#include "programs/mksetup/fieldtext.h"
#include "programs/mksetup/unpack.h"
#include "setup/setupdata.h"
#include "zlibio/hostfile.h"

namespace mksetup {

namespace {

// The record's fields on one line, each as NAME=VALUE; only those a description would have
// to give.
template <class T>
std::string EntryLine(const T& record, bool onlyNonDefault = true) {
  std::string line;
  // Fields are separated by two spaces, none before the first.
  for (const TFieldText& field : FieldTexts(record, onlyNonDefault))
    line += (line.empty() ? "" : "  ") + field.Name + "=" + field.Text;
  return line;
}

template <class T>
void PrintEntries(std::ostream& out, const std::vector<std::unique_ptr<T>>& list) {
  for (const auto& entry : list)
    out << "  " << EntryLine(*entry) << "\n";
}

template <class T>
void Heading(std::ostream& out, const char* name, const std::vector<std::unique_ptr<T>>& list,
             std::int32_t count) {
  out << name << " (" << list.size();
  // The list holds the entries read for the chosen Windows, count is the number in the header.
  // With 3 read out of 5 the heading is "dirs (3 of 5, the others are for other Windows
  // versions)"; with equal numbers it is "dirs (5)".
  if (static_cast<std::int32_t>(list.size()) != count && count > 0)
    out << " of " << count << ", the others are for other Windows versions";
  out << ")\n";
}

// Shows the first three lines at most, as a preview. The size in the heading counts the bytes
// before the conversion to UTF-8; an empty text prints nothing at all.
void PrintText(std::ostream& out, const char* name, const std::string& text) {
  if (text.empty()) return;
  out << name << " (" << text.size() << " bytes)\n";
  std::string utf8 = win::AnsiToUtf8(text);
  size_t start = 0;
  for (int line = 0; line < 3 && start < utf8.size(); ++line) {
    size_t end = utf8.find('\n', start);
    std::string piece =
        utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Lines are split at LF, so the CR of a CR LF pair is removed here.
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    out << "  | " << piece << "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

// Returns false only when CheckFiles is set and a file fails to unpack. Errors from reading the
// setup data itself are not caught here and reach the caller.
bool DumpPackage(const std::string& setupFile, const TDumpOptions& options, std::ostream& out) {
  THostFileSource source(setupFile);
  std::unique_ptr<TSetupData> data =
      ReadSetupData(source, options.SetupDataOffset, options.Windows);
  const TSetupDataHeader& h = data->SetupHeader;
  out << "setup data " << setupFile << " (" << source.Size() << " bytes), as "
      << (options.Windows.IsNTPlatform ? "Windows NT " : "Windows ")
      << VersionText(options.Windows.WindowsVersion) << " reads it\n";
  out << "header\n";
  // Unlike the entries below, the header is printed with all its fields, defaults included.
  for (const TFieldText& field : FieldTexts(h, false)) {
    std::string name = field.Name;
    // Pads names to 22 columns but keeps at least two spaces after a longer one: 8 characters
    // become 22, 21 become 23.
    name.resize(std::max<std::size_t>(name.size() + 2, 22), ' ');
    out << "  " << name << field.Text << "\n";
  }
  PrintText(out, "LicenseText", data->LicenseText);
  PrintText(out, "InfoBeforeText", data->InfoBeforeText);
  PrintText(out, "InfoAfterText", data->InfoAfterText);

  Heading(out, "dirs", data->DirEntries, h.DirCount);
  PrintEntries(out, data->DirEntries);

  bool allGood = true;
  Heading(out, "files", data->FileEntries, h.FileCount);
  for (size_t i = 0; i < data->FileEntries.size(); ++i) {
    // FileEntries and FileDataEntries run in parallel: index i means the same file in both.
    const TFileItem& f = *data->FileEntries[i];
    const TFileDataItem& p = *data->FileDataEntries[i];
    out << "  " << EntryLine(f) << "\n    " << EntryLine(p, false);
    if (options.FileDataOffset != 0) out << " (of the data area)";
    if (options.CheckFiles) {
      try {
        // Unpacked only to see whether it throws; the result is not used.
        UnpackFile({setupFile, options.FileDataOffset}, f, p);
        out << "  [unpacks ok]";
      } catch (const std::exception& e) {
        // A damaged file is marked on its own line and the loop goes on, so one run shows every
        // file that fails.
        out << "  [DAMAGED: " << e.what() << "]";
        allGood = false;
      }
    }
    out << "\n";
  }

  Heading(out, "icons", data->IconEntries, h.IconCount);
  PrintEntries(out, data->IconEntries);
  Heading(out, "ini", data->IniEntries, h.IniCount);
  PrintEntries(out, data->IniEntries);
  Heading(out, "registry", data->RegEntries, h.RegCount);
  PrintEntries(out, data->RegEntries);
  Heading(out, "installDelete", data->InstallDeleteEntries, h.InstallDeleteCount);
  PrintEntries(out, data->InstallDeleteEntries);
  Heading(out, "uninstallDelete", data->UninstallDeleteEntries, h.UninstallDeleteCount);
  PrintEntries(out, data->UninstallDeleteEntries);
  Heading(out, "run", data->RunEntries, h.RunCount);
  PrintEntries(out, data->RunEntries);
  Heading(out, "uninstallRun", data->UninstallRunEntries, h.UninstallRunCount);
  PrintEntries(out, data->UninstallRunEntries);
  return allGood;
}

}  // namespace mksetup
