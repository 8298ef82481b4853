// Start-up: the command line and integer conversion in process, and every failure of the
// setup data file and the version checks as a real setup process reports it in its
// transcript, against packages written by the project's writer.
#include "setup/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/exception.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/errortext.h"
#include "programs/mksetup/package.h"
#include "programs/mksetup/setupdata.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempFolder;
using testsupport::TempMachine;

// ---- The command line ----

struct CommandLineCase {
  // The first element is the program's own path; in normal mode the source directory is taken from
  // it.
  std::vector<std::string> args;
  bool singleFile;
  std::string setupFile;
  // Taken from the third and fourth arguments after the program, /SL itself being the first.
  std::int32_t setupOffset, fileOffset;
  // In single-file mode sourceDir is the directory of the package, not of the program. The
  // trailing backslash stays only for a root: "D:\" but "D:\SUB", and "A:" for a name without a
  // backslash.
  std::string dir, group, sourceDir;
};

// Offsets may be decimal or, after "$", hexadecimal: "$400" is 1024. "$FFFFFFFF" sets all 32 bits
// and so comes out as -1 in the signed field.
TEST(StartUpCommandLine, EvaluatesOptionsAsTheProgramDoes) {
  const std::string prog = "D:\\SETUP.EXE";
  const std::vector<CommandLineCase> cases = {
      {{prog}, false, "", 0, 0, "", "", "D:\\"},
      {{"D:\\SUB\\SETUP.EXE"}, false, "", 0, 0, "", "", "D:\\SUB"},
      {{prog, "/SL", "C:\\X\\PKG.BIN", "1024", "$400"},
       true,
       "C:\\X\\PKG.BIN",
       1024,
       1024,
       "",
       "",
       "C:\\X"},
      {{prog, "/SL", "A:PKG.BIN", "-1", "$FFFFFFFF"}, true, "A:PKG.BIN", -1, -1, "", "", "A:"},
      // Fewer than four arguments, or /SL not written exactly: normal mode, /SL ignored.
      {{prog, "/SL", "C:\\X\\PKG.BIN", "12"}, false, "", 0, 0, "", "", "D:\\"},
      {{prog, "/sl", "C:\\X\\PKG.BIN", "12", "34"}, false, "", 0, 0, "", "", "D:\\"},
      // Prefixes without regard to case; the last one wins; an empty value is a value.
      {{prog, "/dir=C:\\A", "/Group=G1", "/DIR=C:\\B", "/GROUP=G 2"},
       false,
       "",
       0,
       0,
       "C:\\B",
       "G 2",
       "D:\\"},
      {{prog, "/DIR=", "/GROUP="}, false, "", 0, 0, "", "", "D:\\"},
      {{prog, "/DIRX", "/GROUPS", "/D=C:\\"}, false, "", 0, 0, "", "", "D:\\"},
      // In single-file mode the options follow the four /SL arguments.
      {{prog, "/SL", "C:\\P.BIN", "0", "0", "/DIR=C:\\Z"},
       true,
       "C:\\P.BIN",
       0,
       0,
       "C:\\Z",
       "",
       "C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A new state for each case, so that no option carries over from the case before.
    TSetupState state;
    ParseCommandLine(c.args, state);
    EXPECT_EQ(state.SingleFileMode, c.singleFile);
    EXPECT_EQ(state.SetupFileName, c.setupFile);
    EXPECT_EQ(state.SetupDataOffset, c.setupOffset);
    EXPECT_EQ(state.FileDataOffset, c.fileOffset);
    EXPECT_EQ(state.CmdLineDir, c.dir);
    EXPECT_EQ(state.CmdLineGroup, c.group);
    EXPECT_EQ(state.SourceDir, c.sourceDir);
  }
}

// Decimal numbers must fit the signed range, so 2147483648 is refused. Hexadecimal ones may use
// all 32 bits, so "$80000000" is accepted and becomes -2147483648, while a ninth digit as in
// "$100000000" is too much. Blanks may lead but not stand between digits.
TEST(StartUpCommandLine, IntegerConversion) {
  const std::vector<std::pair<std::string, std::int32_t>> good = {
      {"0", 0},
      {"+17", 17},
      {"-17", -17},
      {"  42", 42},
      {"$1f", 31},
      {"$7FFFFFFF", 0x7FFFFFFF},
      {"2147483647", 2147483647},
      {"-2147483648", static_cast<std::int32_t>(0x80000000u)},
      {"$80000000", static_cast<std::int32_t>(0x80000000u)},
  };
  for (const auto& [text, value] : good)
    EXPECT_EQ(StrToInt(text), value) << text;
  // The element type is std::string and not auto, as the literals would otherwise be plain
  // pointers that can't be joined with "'" below.
  for (const std::string bad :
       {"", "abc", "12a", "$", "$G1", "2147483648", "$100000000", "1 2", "0x10", "-"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const Exception& e) {
      // The message is in the ANSI code page and the expected text in UTF-8, so it is converted
      // before the search.
      EXPECT_NE(win::AnsiToUtf8(e.Message()).find("'" + bad + "'不是一个有效的整数值"),
                std::string::npos);
    }
  }
  TSetupState state;
  // The fifth element is needed to get as far as the conversion, since a shorter /SL is ignored.
  // The first offset converts; the second one fails, and the exception leaves ParseCommandLine.
  EXPECT_THROW(ParseCommandLine({"D:\\SETUP.EXE", "/SL", "C:\\P.BIN", "12", "x"}, state),
               Exception);
}

// One icon entry is enough to want icons. Without any, they are wanted only for an uninstaller,
// and then only under the old shell or when the uninstall icon is forced. Forcing it without an
// uninstaller has no effect.
TEST(StartUpIcons, IconsWantedFollowsIconsAndUninstallIcon) {
  struct Case {
    bool icon;
    std::uint16_t options;
    bool newShell;
    bool wanted;
  };
  const Case cases[] = {
      {false, 0, true, false},
      {false, 0, false, false},
      {true, 0, true, true},
      {false, hoMakeUninstaller, true, false},
      {false, hoMakeUninstaller, false, true},
      {false, hoMakeUninstaller | hoForceUninstallIcon, true, true},
      {false, hoForceUninstallIcon, false, false},
  };
  for (const Case& c : cases) {
    TSetupState state;
    state.SetupHeader.Options = c.options;
    // The entry can stay blank, as only its presence in the list matters here.
    if (c.icon) state.IconEntries.push_back(std::make_unique<TIconItem>());
    EXPECT_EQ(IconsWantedFor(state, c.newShell), c.wanted)
        << c.icon << " " << c.options << " " << c.newShell;
  }
}

// ---- A real setup process ----

struct RunResult {
  // Stays -1 unless a normal exit was seen, a value that no test expects.
  int exitCode = -1;
  // In the order in which the process wrote them, so the last one tells how it ended.
  std::vector<nlohmann::json> events;
  std::string errors;

  std::vector<nlohmann::json> Boxes() const {
    std::vector<nlohmann::json> boxes;
    // Events differ in their fields; value() with a default passes over one that lacks the name,
    // where at() would throw.
    for (const auto& e : events)
      if (e.value("event", "") == "messagebox") boxes.push_back(e);
    return boxes;
  }
};

// Inside single quotes the shell leaves everything alone, which keeps it from expanding an
// argument such as "$400" as a variable. A single quote can't be escaped there, so it closes the
// quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A file that can't be opened gives an empty string. RunSetup relies on this when the process
// ended before it wrote a transcript.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is closed when the statement ends, so the process started next finds the whole file.
// An existing file is replaced, which lets the loops write SETUP.0 again for each case.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs the program (a link to setup) on the machine with a script, so that every box is
// answered, and collects its transcript.
RunResult RunSetup(const std::string& machineDir, const std::string& program,
                   const std::vector<std::string>& args, const std::string& script = "") {
  // Each run has its own script, transcript and error output, so nothing from an earlier run can
  // be counted. Both outputs are read before this folder goes out of scope.
  TempFolder work;
  WriteFile(work.Path() + "/script", "# answers every box with its default\n" + script);
  // env sets the variables for this one process and leaves the test's own environment as it is.
  // The offscreen platform lets Qt run without a display.
  std::string command = "env QT_QPA_PLATFORM=offscreen WINSIM_MACHINE=" + ShellQuote(machineDir) +
                        " SETUP_SCRIPT=" + ShellQuote(work.Path() + "/script") +
                        " SETUP_TRANSCRIPT=" + ShellQuote(work.Path() + "/transcript") + " " +
                        ShellQuote(program);
  for (const auto& a : args)
    command += " " + ShellQuote(a);
  command += " 2>" + ShellQuote(work.Path() + "/stderr");
  RunResult result;
  // Waits for the process to end, so the transcript is complete when it is read below.
  const int status = std::system(command.c_str());
  // system() returns a wait status, not the exit code, which has to be unpacked and exists only
  // after a normal exit.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(ReadFile(work.Path() + "/transcript"));
  // The transcript holds one JSON object per line. A line that doesn't parse throws and so fails
  // the test.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) result.events.push_back(nlohmann::json::parse(line));
  result.errors = ReadFile(work.Path() + "/stderr");
  return result;
}

// The single directory puts a record after the header, which the tests damage or cut off near the
// end of the file. The lowest versions are met by both the Windows 95 and the NT 4 profile, so the
// version check passes unless a test changes them.
mksetup::TSetupContents SmallContents() {
  mksetup::TSetupContents data;
  data.Header.ProductName = "Demo";
  data.Header.ProductTitle = "Demo";
  data.Header.DefaultDir = "{pf}\\Demo";
  data.Header.DefaultGroup = "Demo";
  data.Header.MinVersion = 0x03510400;  // NT 3.51, Windows 4.0
  TDirItem dir;
  dir.DirName = "{app}\\Data";
  dir.MinVersion = 0x03510400;
  data.Dirs.push_back(dir);
  return data;
}

// A distribution folder outside the machine: SETUP.EXE (a link to the program) and SETUP.0.
class StartUpProcess : public ::testing::Test {
 protected:
  // Setup looks for SETUP.0 in the directory it was started from. Starting it through a link in
  // this folder makes the folder its source directory without copying the program.
  void SetUp() override {
    ASSERT_EQ(::symlink((std::string(ANZHUANG_BIN_DIR) + "/setup").c_str(), Program().c_str()), 0);
  }
  std::string Program() const { return dist_.Path() + "/SETUP.EXE"; }
  std::string SetupFile() const { return dist_.Path() + "/SETUP.0"; }
  void WriteSetup(const mksetup::TSetupContents& data) {
    WriteFile(SetupFile(), mksetup::EncodeSetupData(data, mksetup::TBlockMode::Deflated));
  }

  // Runs setup and expects exactly one box before the exit with code 1.
  nlohmann::json OnlyBox(const std::string& machineDir, const std::vector<std::string>& args = {}) {
    RunResult run = RunSetup(machineDir, Program(), args);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    auto boxes = run.Boxes();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(run.events.empty());
    // The check above only records a failure and goes on, and back() on an empty list is
    // undefined.
    if (!run.events.empty()) {
      EXPECT_EQ(run.events.back(),
                (nlohmann::json{{"event", "exit"}, {"code", 1}, {"reason", "failed"}}));
    }
    // No form may have appeared: these failures have to be reported before the first window.
    for (const auto& e : run.events)
      EXPECT_NE(e.value("event", ""), "form") << e;
    // Without a box a null value is returned rather than indexing an empty list. value() on it
    // throws, which fails the calling test as well.
    return boxes.empty() ? nlohmann::json() : boxes[0];
  }

  // Identifies a message that the program itself raises, which has a kind and the caption "Error".
  // The last-resort box for other exceptions has no kind and a different caption, and is checked
  // separately.
  void ExpectStop(const nlohmann::json& box, const std::string& text) {
    EXPECT_EQ(box.value("kind", ""), "mkStop");
    EXPECT_EQ(box.value("caption", ""), "Error");
    EXPECT_EQ(box.value("icon", ""), "stop");
    EXPECT_EQ(box.value("buttons", ""), "ok");
    EXPECT_EQ(box.value("text", ""), text);
  }

  TempFolder dist_;
  TempMachine machine_;
};

// Shown for damage behind the identification. A wrong identification has its own, longer text,
// which also names an incompatible version as a possible cause.
const char* const kCorrupt = "安装程序文件已经破损。请索取一个新的安装程序拷贝。";

TEST_F(StartUpProcess, MissingSetupFile) {
  ExpectStop(OnlyBox(machine_.Dir()),
             "在安装目录中找不到文件SETUP.0，请纠正此错误或索取一个新的安装程序拷贝。");
}

TEST_F(StartUpProcess, WrongIdentification) {
  std::string bytes = mksetup::EncodeSetupData(SmallContents(), mksetup::TBlockMode::Deflated);
  // Falls inside the identification and leaves all blocks as they were written.
  bytes[4] = '9';
  WriteFile(SetupFile(), bytes);
  ExpectStop(
      OnlyBox(machine_.Dir()),
      "安装程序文件已经破损，或与这个安装程序版本不兼容。请纠正此错误或索取一个新的安装程序拷贝。");
}

TEST_F(StartUpProcess, DamagedBlocks) {
  mksetup::TSetupContents withText = SmallContents();
  // With no records the text block is the last thing in the file, so the offset -2 below hits the
  // text.
  withText.Dirs.clear();
  withText.InfoAfterText = "The end of the text, long enough to be deflated into a block.";
  struct Case {
    const char* what;
    mksetup::TSetupContents data;
    long offset;  // of the damaged byte; negative from the end
  };
  // The identification takes 8 bytes and the header of the first block 16. Offset 26 is therefore
  // the third byte of that block's contents, and 13 lies in the block header itself.
  const Case cases[] = {
      {"header", SmallContents(), 8 + 16 + 2},
      {"header block header", SmallContents(), 8 + 5},
      {"record", SmallContents(), -2},
      {"text", withText, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With stored blocks there is no decompression that could fail on the changed byte, so the
    // check of the block has to find it.
    for (auto mode : {mksetup::TBlockMode::Deflated, mksetup::TBlockMode::Stored}) {
      std::string bytes = mksetup::EncodeSetupData(c.data, mode);
      // A negative offset counts back from the size: with 200 bytes, -2 gives 198.
      const std::size_t at = c.offset < 0 ? bytes.size() + c.offset : c.offset;
      bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
      WriteFile(SetupFile(), bytes);
      ExpectStop(OnlyBox(machine_.Dir()), kCorrupt);
    }
  }
}

TEST_F(StartUpProcess, FileCutShortShowsTheSystemText) {
  const std::string bytes =
      mksetup::EncodeSetupData(SmallContents(), mksetup::TBlockMode::Deflated);
  // The identification and the header stay whole; only the last block is too short, so the read
  // fails with error 38, end of file, and not as damage.
  WriteFile(SetupFile(), bytes.substr(0, bytes.size() - 3));
  const nlohmann::json box = OnlyBox(machine_.Dir());
  // A missing kind marks the last-resort box: the read error is shown with the system's text and
  // not as a corrupt setup file.
  EXPECT_FALSE(box.contains("kind")) << box;
  EXPECT_EQ(box.value("caption", ""), "错误");
  EXPECT_EQ(box.value("icon", ""), "stop");
  const std::string text = box.value("text", "");
  // "已到文件结尾。" ends in a full-width stop: no "." is added.
  EXPECT_EQ(text, win::AnsiToUtf8(win::SystemErrorText(38))) << text;
}

struct VersionCase {
  const char* profile;
  // Both hold the NT version in the high half and the Windows version in the low half. minVersion
  // is the first version allowed and beforeVersion the first one refused; zero there sets no
  // limit.
  std::uint32_t minVersion, beforeVersion;
  const char* text;
};

TEST_F(StartUpProcess, VersionChecksOnBothPlatforms) {
  // NT 4 is 0x0400, so a before version of 0x0400 already stops it. In 0x040A the minor number is
  // 10, shown as 4.1, and Windows 95 with 0x0400 lies below it. 0x0333 is shown as 3.51.
  const VersionCase cases[] = {
      {"nt4", 0x00000400, 0, "这个程序不能在Windows NT上运行。"},
      {"nt4", 0x05000400, 0, "这个程序需要在Windows NT 5.0或更高版本上才能运行。"},
      {"nt4", 0x03510400, 0x04000000, "这个程序不能在Windows NT 4.0或更高版本上运行。"},
      {"win95", 0x04000000, 0, "这个程序必须在Windows NT上运行。"},
      {"win95", 0x0400040A, 0, "这个程序需要在Windows 4.1或更高版本上才能运行。"},
      {"win95", 0x03510400, 0x00000333, "这个程序不能在Windows 3.51或更高版本上运行。"},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.text);
    win::MachineOptions options;
    options.profile = c.profile;
    // Each case needs a machine with its own profile, so this one is passed to the process and not
    // the fixture's.
    TempMachine machine(options);
    mksetup::TSetupContents data = SmallContents();
    data.Header.MinVersion = c.minVersion;
    data.Header.BeforeVersion = c.beforeVersion;
    // The records after the header are damaged: the version message comes first all the same.
    std::string bytes = mksetup::EncodeSetupData(data, mksetup::TBlockMode::Deflated);
    bytes[bytes.size() - 2] ^= 0x55;
    WriteFile(SetupFile(), bytes);
    ExpectStop(OnlyBox(machine.Dir()), c.text);
  }
}

TEST_F(StartUpProcess, SingleFileModeFindsTheSetupDataAtItsOffset) {
  mksetup::TPackage package;
  package.Data = SmallContents();
  TFileItem file;
  file.DestName = "{app}\\A.TXT";
  file.MinVersion = 0x03510400;
  package.AddFile(file, "contents");
  // Holds the bytes together with the two offsets that must be passed after /SL.
  const mksetup::TSingleFile single =
      mksetup::BuildSingleFile(package, std::string(300, 'P'), mksetup::TBlockMode::Deflated);
  const std::string path = dist_.Path() + "/PACKAGE.BIN";
  WriteFile(path, single.Bytes);

  char hex[16];
  // One offset is passed in hexadecimal and the other in decimal, so both notations go through a
  // real command line. "$", at most eight digits and the final null fit easily into the 16 bytes.
  std::snprintf(hex, sizeof hex, "$%X", single.FileDataOffset);
  // Start-up succeeds and the background window comes up; the script then leaves setup.
  RunResult good = RunSetup(machine_.Dir(), Program(),
                            {"/SL", path, std::to_string(single.SetupDataOffset), hex},
                            "answer yes 退出安装\nkey Escape\n");
  // Leaving setup from the script also ends with 1, so the code doesn't show that start-up
  // succeeded. The events below have to.
  EXPECT_EQ(good.exitCode, 1) << good.errors;
  bool background = false;
  for (const auto& e : good.events) {
    EXPECT_NE(e.value("kind", ""), "mkStop") << e;
    // The form may be reported several times; the last visible report decides, since the value is
    // assigned anew each time.
    if (e.value("form", "") == "TMainForm" && e.value("visible", false))
      background = e.value("caption", "") == "安装 - Demo";
  }
  EXPECT_TRUE(background);

  // One byte off: the ID is not there.
  ExpectStop(
      OnlyBox(machine_.Dir(), {"/SL", path, std::to_string(single.SetupDataOffset + 1), hex}),
      "安装程序文件已经破损，或与这个安装程序版本不兼容。请纠正此错误或索取一个新的安装程序拷贝。");
  // An offset that is no number: the conversion error in the last-resort box.
  const nlohmann::json box = OnlyBox(machine_.Dir(), {"/SL", path, "12x", hex});
  EXPECT_EQ(box.value("caption", ""), "错误");
  // The conversion message has no stop of its own, so the box adds a ".", unlike the system text
  // in the test of the shortened file.
  EXPECT_EQ(box.value("text", ""), "'12x'不是一个有效的整数值.");
  // A file that does not exist: the file named with the system's text, no SETUP.0 message.
  const nlohmann::json missing =
      OnlyBox(machine_.Dir(), {"/SL", dist_.Path() + "/NONE.BIN", "0", "0"});
  EXPECT_EQ(missing.value("caption", ""), "错误");
  const std::string why = missing.value("text", "");
  // rfind with position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(why.rfind("无法读取安装程序文件“", 0), 0u) << why;
  EXPECT_NE(why.find("NONE.BIN”："), std::string::npos) << why;
  // Error 2 is a missing file and 3 a missing path; either one explains the failure.
  EXPECT_TRUE(why.find(win::AnsiToUtf8(win::SystemErrorText(2))) != std::string::npos ||
              why.find(win::AnsiToUtf8(win::SystemErrorText(3))) != std::string::npos)
      << why;
}

// Starts the program itself and not a link, with a machine directory that doesn't exist. Exit code
// 2 sets this apart from the 1 of a failed setup, and the reason goes to the error output, with no
// box in the transcript.
TEST(StartUpMisuse, NoMachineExitsWithTwo) {
  TempFolder work;
  RunResult run =
      RunSetup(work.Path() + "/no-machine-here", std::string(ANZHUANG_BIN_DIR) + "/setup", {});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("no-machine-here"), std::string::npos) << run.errors;
  EXPECT_TRUE(run.Boxes().empty());
}

}  // namespace
