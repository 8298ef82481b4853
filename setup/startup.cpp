// Start-up steps over the emulated machine: the command line, the setup data file opened
// through the machine's file calls, the header's version range and the entry lists.
#include "setup/startup.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "common/cmdline.h"
#include "common/exception.h"
#include "common/fileattr.h"
#include "common/msgbox.h"
#include "common/pathstr.h"
#include "common/platformfunc.h"
#include "common/syspaths.h"
#include "forms/app/application.h"
#include "forms/dialogs/messagebox.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/sysinfo.h"
#include "setup/discovery.h"
#include "setup/machinefile.h"
#include "setup/messages.h"
#include "setup/recordread.h"
#include "zlibio/zlibexception.h"

namespace {

bool IsWin32s() {
  win::OSVERSIONINFOA info;
  return win::GetVersionExA(&info) && info.dwPlatformId == win::VER_PLATFORM_WIN32s;
}

void CheckVersions(const TSetupDataHeader& header, const TRunningWindows& running) {
  const bool nt = running.IsNTPlatform;
  switch (TestVersionRange(header.MinVersion, header.BeforeVersion, running)) {
    case vrNotForPlatform:
      AbortWithMessage(StartupMessage(nt ? msgNotOnThisPlatformNT : msgOnlyOnNT));
    case vrNeedsNewer:
      if (nt)
        AbortWithVersionMessage(StartupMessage(msgWinVersionTooLowNT),
                                static_cast<std::uint16_t>(header.MinVersion >> 16));
      AbortWithVersionMessage(StartupMessage(msgWinVersionTooLow),
                              static_cast<std::uint16_t>(header.MinVersion & 0xFFFF));
    case vrTooNew:
      if (nt)
        AbortWithVersionMessage(StartupMessage(msgWinVersionTooHighNT),
                                static_cast<std::uint16_t>(header.BeforeVersion >> 16));
      AbortWithVersionMessage(StartupMessage(msgWinVersionTooHigh),
                              static_cast<std::uint16_t>(header.BeforeVersion & 0xFFFF));
    default:
      break;
  }
}

void TakeData(TSetupState& state, TSetupData&& data) {
  static_cast<TSetupData&>(state) = std::move(data);
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  auto invalid = [&]() -> Exception {
    return Exception(FormatMessageText(StartupMessage(msgInvalidInteger), {text}));
  };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) throw invalid();
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      throw invalid();
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) throw invalid();
  }
  // Hexadecimal digits may spell any 32-bit pattern; decimal ones must fit the signed range.
  if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) throw invalid();
  const auto bits = static_cast<std::uint32_t>(value);
  const auto result = static_cast<std::int32_t>(bits);
  return negative ? static_cast<std::int32_t>(0u - bits) : result;
}

void ParseCommandLine(const std::vector<std::string>& args, TSetupState& state) {
  const int count = static_cast<int>(args.size()) - 1;  // arguments after the program file
  int first = 1;
  if (count >= 4 && args[1] == "/SL") {
    state.SingleFileMode = true;
    state.SetupFileName = args[2];
    state.SourceDir = ExtractFilePath(args[2]);
    state.SetupDataOffset = StrToInt(args[3]);
    state.FileDataOffset = StrToInt(args[4]);
    first = 5;
  } else {
    state.SourceDir = args.empty() ? std::string() : ExtractFilePath(args[0]);
  }
  for (int i = first; i <= count; ++i) {
    const std::string& arg = args[i];
    if (StartsText("/DIR=", arg))
      state.CmdLineDir = arg.substr(5);
    else if (StartsText("/GROUP=", arg))
      state.CmdLineGroup = arg.substr(7);
  }
  state.SourceDir = StripPathSepExceptRoot(state.SourceDir);
}

bool IconsWantedFor(const TSetupState& state, bool newShell) {
  const std::uint16_t options = state.SetupHeader.Options;
  return !state.IconEntries.empty() || ((options & hoMakeUninstaller) != 0 &&
                                        ((options & hoForceUninstallIcon) != 0 || !newShell));
}

void LoadSetupDataFile(TSetupState& state) {
  std::string fileName;
  if (state.SingleFileMode) {
    fileName = state.SetupFileName;
  } else {
    fileName = AppendPathSep(state.SourceDir) + "SETUP.0";
    if (!IsExistingFile(fileName)) AbortWithMessage(StartupMessage(msgSetupFileMissing));
  }

  // The source closes the file on every path out of here. A file that cannot be opened is
  // named in the message: the system's text alone does not say which file it means.
  std::unique_ptr<TMachineFileSource> opened;
  try {
    opened = std::make_unique<TMachineFileSource>(fileName);
  } catch (const EInOutError& e) {
    std::string text = win::SystemErrorText(e.ErrorCode);
    if (text.empty()) text = e.what();
    throw EInOutError(e.ErrorCode,
                      FormatMessageText(StartupMessage(msgSetupFileCannotRead), {fileName, text}));
  }
  TMachineFileSource& file = *opened;
  file.Seek(state.SetupDataOffset);
  char id[SetupDataFileIDSize] = {};
  file.Read(id, sizeof id);
  if (std::string(id, sizeof id) != std::string(SetupDataFileID, SetupDataFileIDSize))
    AbortWithMessage(StartupMessage(msgSetupFileCorruptOrWrongVer));

  const TRunningWindows running = state.RunningWindows();
  try {
    // The header's version range is tested before any text or entry is read, so a product
    // for another Windows says so even when later blocks are damaged.
    CheckVersions(*ReadRecordBlock<TSetupDataHeader>(file), running);
    std::unique_ptr<TSetupData> data = ReadSetupData(file, state.SetupDataOffset, running);
    TakeData(state, std::move(*data));
  } catch (const EZlibDataError&) {
    AbortWithMessage(StartupMessage(msgSetupFileCorrupt));
  } catch (const ESetupDataIDMismatch&) {
    // The file changed under us between the two reads of the ID.
    AbortWithMessage(StartupMessage(msgSetupFileCorruptOrWrongVer));
  } catch (const EInOutError& e) {
    // The same error with the system's own text for it, as the user's Windows words it.
    const std::string text = win::SystemErrorText(e.ErrorCode);
    if (text.empty()) throw;
    throw EInOutError(e.ErrorCode, text);
  }
  state.NeedRestart = (state.SetupHeader.Options & hoRestartAfterSetup) != 0;
  state.IconsWanted = IconsWantedFor(state, HasNewShell());
}

void StartUp(TSetupState& state) {
  if (IsWin32s()) AbortWithMessage(StartupMessage(msgWin32sNotSupported));
  state.AdminRights = HasAdminRights();
  std::srand(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() &
                                   0xFFFFFFFF));

  std::vector<std::string> args;
  const int count = ArgumentCount();
  for (int i = 0; i <= count; ++i)
    args.push_back(ArgumentAt(i));
  ParseCommandLine(args, state);
  // The folder pages change the current directory before the file step reads the file
  // again: a relative "/SL" file is taken as a full path now, and {src} with it.
  if (state.SingleFileMode) {
    state.SetupFileName = FullPathOf(state.SetupFileName);
    state.SourceDir = StripPathSepExceptRoot(ExtractFilePath(state.SetupFileName));
  }

  LoadSetupDataFile(state);
  DiscoverDirectories(state);
}

void StartUp() {
  StartUp(SetupState());
}

void AbortWithMessage(const std::string& text) {
  ShowMessageBox(text, "", mkStop, MB_OK);
  throw EAbort();
}

void AbortWithVersionMessage(const std::string& format, std::uint16_t version) {
  AbortWithMessage(FormatMessageText(format, {VersionText(version)}));
}

void ShowExceptionBox(const std::string& text) {
  forms::MessageBoxA(nullptr, forms::ExceptionBoxText(text), StartupMessage(msgErrorCaption),
                     forms::MB_ICONERROR);
}
