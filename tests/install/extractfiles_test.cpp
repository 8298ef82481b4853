// The file step: new files across slices (contents, times, attributes, records, gauge), the
// decision table for existing files over real version resources, the replace question, the
// read-only loop, files in use with and without replacement at restart, corrupt data, and
// a missing folder.
#include <algorithm>
#include <chrono>

#include "common/fileattr.h"
#include "extracttest.h"
#include "forms/core/hooks.h"
#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/filetime.h"
#include "testsupport/pe_builder.h"

namespace {

using namespace install_test;

// A test describes its files with AddFile, turns them into a package with Build, sets the answers
// to the expected questions with Script and then runs the file step with Extract. Script must come
// before Extract, which asks the questions while it runs.
class ExtractFilesTest : public ExtractTest {};

// A PE image whose version resource says ms.ls.
std::string PeWithVersion(std::uint32_t ms, std::uint32_t ls) {
  testsupport::VersionBlockSpec block;
  block.fileVersionMS = ms;
  block.fileVersionLS = ls;
  testsupport::PeSpec pe;
  pe.versionBlock = testsupport::BuildVersionBlock(block);
  const std::vector<std::uint8_t> bytes = testsupport::BuildPe(pe).bytes;
  return std::string(bytes.begin(), bytes.end());
}

win::FILETIME LocalWriteTime(const std::string& path) {
  std::uint64_t utc = 0;
  EXPECT_TRUE(ReadFileWriteTime(path, utc));
  // A FILETIME holds the low 32 bits first, then the high ones. The result is turned into local
  // time because that is how an entry stores its time.
  const win::FILETIME u{static_cast<win::DWORD>(utc), static_cast<win::DWORD>(utc >> 32)};
  win::FILETIME local{};
  win::FileTimeToLocalFileTime(&u, &local);
  return local;
}

win::FILETIME Plus(win::FILETIME t, std::int64_t seconds) {
  // File times count steps of 100 nanoseconds, 10,000,000 to the second, so Plus(t, -10) goes back
  // by 100,000,000 steps.
  return win::TicksToFileTime(win::FileTimeToTicks(t) + seconds * 10000000);
}

TEST_F(ExtractFilesTest, InstallsNewFilesAcrossSlicesWithTimesAttributesAndRecords) {
  const std::string big = SampleContents(300000, 7);
  AddFile(FileEntry("{app}\\big.dat"), big);
  TFileItem readOnly = FileEntry("{app}\\ro.txt");
  readOnly.Attributes = win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_HIDDEN;
  AddFile(readOnly, "read only");
  // An empty file has no data to copy but must still be created, recorded and left without a
  // temporary file.
  AddFile(FileEntry("{app}\\empty.txt"), "");
  ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
  Build(40000);  // the big file runs through several slices
  ASSERT_GT(built_.Slices.size(), 3u);
  Extract();

  EXPECT_EQ(Read("C:\\App\\big.dat"), big);
  EXPECT_EQ(Read("C:\\App\\ro.txt"), "read only");
  EXPECT_EQ(Read("C:\\App\\empty.txt"), "");
  // The entry asks for read-only and hidden; the archive attribute is there in addition, so a
  // comparison with the entry's attributes alone would fail.
  EXPECT_EQ(win::GetFileAttributesA("C:\\App\\ro.txt"), win::FILE_ATTRIBUTE_READONLY |
                                                            win::FILE_ATTRIBUTE_HIDDEN |
                                                            win::FILE_ATTRIBUTE_ARCHIVE);
  // Creation and last-write time: the entry's local time as UTC.
  win::FILETIME utc{};
  win::LocalFileTimeToFileTime(&kEntryTime, &utc);
  const win::HANDLE file =
      win::CreateFileA("C:\\App\\big.dat", win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                       win::OPEN_EXISTING, 0, 0);
  win::FILETIME created{}, accessed{}, written{};
  ASSERT_TRUE(win::GetFileTime(file, &created, &accessed, &written));
  win::CloseHandle(file);
  // FILETIMEs are compared exactly, so the step has to set the times after its last write to the
  // file.
  EXPECT_EQ(created, utc);
  EXPECT_EQ(written, utc);

  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"2 0 C:\\App\\big.dat|||", "2 0 C:\\App\\ro.txt|||",
                                      "2 0 C:\\App\\empty.txt|||"}));
  // The gauge counts compressed bytes, not the sizes of the installed files, and has to end at the
  // exact total.
  EXPECT_EQ(Form().Progress(), TotalCompressed());
  EXPECT_EQ(Boxes(), 0);
  EXPECT_TRUE(TempFiles("C:\\App").empty());
}

TEST_F(ExtractFilesTest, ANewFilesMissingFolderIsMadeWithoutARecordOfItsOwn) {
  AddFile(FileEntry("{app}\\New\\Sub\\f.txt"), "deep");
  Build();
  Extract();
  EXPECT_EQ(Read("C:\\App\\New\\Sub\\f.txt"), "deep");
  // CreateDirPath with flags 0 would have recorded New and Sub; here the file's own record is the
  // only one.
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            std::vector<std::string>{"2 0 C:\\App\\New\\Sub\\f.txt|||"});
}

// The existing file C:\App\lib.dll carries version 2.0.0.0 (or none); each row installs an
// entry over it and says whether it was replaced and which question was asked.
TEST_F(ExtractFilesTest, DecidesOnExistingFilesByModeVersionAndTime) {
  constexpr std::uint32_t v2 = 0x00020000;
  // Says how the existing file's time stands to the entry's. The existing file is left as it is
  // and the entry's time is moved instead.
  enum Time { tNone, tSame, tExistingLater, tExistingEarlier };
  // The rows follow the order of the decision. The mode to skip wins even over a higher entry
  // version, 3.0 over 2.0. Without a known entry version, or with none in the existing file, the
  // file is replaced. Then the versions are compared, and only for equal versions with
  // fxCompareFileTime do the times count.
  struct Case {
    const char* name;
    std::uint8_t mode;
    std::uint8_t flags2;
    std::uint32_t entryMS, entryLS;
    bool existingHasVersion;
    Time time;
    // Yes to this question keeps the existing file and No replaces it, the opposite of the
    // question that fxAskBeforeReplace brings up.
    const char* answer;  // the newer-file question's answer, "" when none is expected
    bool replaced;
  } cases[] = {
      {"skip existing", exSkipExisting, fxVersionKnown, 0x00030000, 0, true, tNone, "", false},
      {"no version known", exKeepNewer, 0, 0x00010000, 0, true, tNone, "", true},
      {"existing without version", exKeepNewer, fxVersionKnown, 0x00010000, 0, false, tNone, "",
       true},
      {"replace always", exReplaceAlways, fxVersionKnown, 0x00010000, 0, true, tNone, "", true},
      {"entry higher", exKeepNewer, fxVersionKnown, 0x00020000, 1, true, tNone, "", true},
      {"existing higher, ask, yes", exAskIfNewer, fxVersionKnown, 0x00010000, 0, true, tNone, "yes",
       false},
      {"existing higher, ask, no", exAskIfNewer, fxVersionKnown, 0x00010000, 0, true, tNone, "no",
       true},
      {"existing higher, unknown mode asks", 7, fxVersionKnown, 0x00010000, 0, true, tNone, "yes",
       false},
      {"existing higher, keep newer", exKeepNewer, fxVersionKnown, 0x00010000, 0, true, tNone, "",
       false},
      // Signed halves: 0x80000000 is below 2.0.
      {"signed halves", exKeepNewer, fxVersionKnown, 0x80000000, 0, true, tNone, "", false},
      {"equal, no time check", exAskIfNewer, fxVersionKnown, v2, 0, true, tExistingEarlier, "",
       false},
      {"equal, same time", exAskIfNewer, fxVersionKnown | fxCompareFileTime, v2, 0, true, tSame, "",
       false},
      {"equal, existing later, ask, yes", exAskIfNewer, fxVersionKnown | fxCompareFileTime, v2, 0,
       true, tExistingLater, "yes", false},
      {"equal, existing later, keep newer", exKeepNewer, fxVersionKnown | fxCompareFileTime, v2, 0,
       true, tExistingLater, "", false},
      {"equal, existing earlier", exKeepNewer, fxVersionKnown | fxCompareFileTime, v2, 0, true,
       tExistingEarlier, "", true},
  };
  for (const Case& c : cases) {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
    const std::string old = c.existingHasVersion ? PeWithVersion(v2, 0) : std::string("old");
    PutFile(*machine_, "C:\\App\\lib.dll", old);
    TFileItem entry = FileEntry("{app}\\lib.dll");
    entry.CopyMode = c.mode;
    entry.Flags2 = c.flags2;
    // The version fields of an entry are signed. 0x80000000 becomes -2147483648, which is lower
    // than 0x00020000, so the existing file counts as newer.
    entry.VersionMS = static_cast<std::int32_t>(c.entryMS);
    entry.VersionLS = static_cast<std::int32_t>(c.entryLS);
    // Has to be read after PutFile has written the file, since the entry's time is derived from
    // it.
    const win::FILETIME existing = LocalWriteTime("C:\\App\\lib.dll");
    // An entry 10 seconds older than the file makes the existing file the later one, and the other
    // way round.
    entry.FileTime = c.time == tExistingLater     ? Plus(existing, -10)
                     : c.time == tExistingEarlier ? Plus(existing, 10)
                                                  : existing;
    AddFile(entry, "new");
    Build();
    // Rows that expect no question get an empty script; a question asked there would be caught by
    // the count of boxes below.
    Script(*c.answer ? std::string("answer ") + c.answer + " 已存在的文件比\n" : "");
    Extract();
    EXPECT_EQ(Read("C:\\App\\lib.dll"), c.replaced ? "new" : old) << c.name;
    EXPECT_EQ(Boxes("已存在的文件比安装程序尝试安装的文件新"), *c.answer ? 1 : 0) << c.name;
    // The check before this one counts the newer-file question, this one all boxes, so a different
    // question or an error box fails the row too.
    EXPECT_EQ(Boxes(), *c.answer ? 1 : 0) << c.name;
    // Kept or replaced, the gauge has moved by the file's size.
    EXPECT_EQ(Form().Progress(), TotalCompressed()) << c.name;
    // A replaced file has 1 as the second number where a new one has 0. A kept file was not
    // changed and leaves no record.
    EXPECT_EQ(RecordTexts(Form().UndoLog), c.replaced
                                               ? std::vector<std::string>{"2 1 C:\\App\\lib.dll|||"}
                                               : std::vector<std::string>{})
        << c.name;
    EXPECT_TRUE(TempFiles("C:\\App").empty()) << c.name;
  }
}

TEST_F(ExtractFilesTest, AsksBeforeReplacingWhenTheEntrySaysSo) {
  for (const char* answer : {"yes", "no"}) {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
    PutFile(*machine_, "C:\\App\\a.txt", "old");
    TFileItem entry = FileEntry("{app}\\a.txt");
    entry.Flags = fxAskBeforeReplace;
    AddFile(entry, "new");
    Build();
    Script(std::string("answer ") + answer + " 文件已存在\n");
    Extract();
    // Yes means replace here. The comparison goes through std::string because two char pointers
    // would be compared by address.
    EXPECT_EQ(Read("C:\\App\\a.txt"), answer == std::string("yes") ? "new" : "old");
    const std::vector<std::string> boxes = Events("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(
        boxes[0].find("C:\\\\App\\\\a.txt\\r\\n文件已存在。\\r\\n\\r\\n您希望安装程序覆盖它吗？"),
        std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("\"kind\":\"mkQuestion\""), std::string::npos);
  }
}

// The two questions about an existing file are asked over a window that shows that file and
// the gauge as they stand, also within a frame of the last painting.
TEST_F(ExtractFilesTest, QuestionsAboutAnExistingFileShowItAndTheGauge) {
  // Notes the state of the form at the moment a box comes up. The gauge is what the window shows,
  // Progress the count behind it; they can differ while painting is held back.
  struct TSeenAtBox : forms::TFormsListener {
    std::string filename;
    int gauge = -1, progress = -1;
    forms::TBoxAnswer AnswerMessageBox(const forms::TMessageBoxQuery&) override {
      filename = InstallForm->FilenameLabel->Caption();
      gauge = InstallForm->ProgressGauge->Progress();
      progress = static_cast<int>(InstallForm->Progress());
      // An empty answer leaves the question to the script, so the listener only watches.
      return {};  // the script answers
    }
  };
  const struct {
    const char* question;
    std::uint8_t flags, mode, flags2;
  } cases[] = {
      {"文件已存在", fxAskBeforeReplace, exReplaceAlways, 0},
      {"已存在的文件比", 0, exAskIfNewer, fxVersionKnown},
  };
  for (const auto& c : cases) {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
    PutFile(*machine_, "C:\\App\\b.dll", PeWithVersion(0x00020000, 0));
    // This file is installed before the question comes up, so the progress is already above zero
    // and a gauge still at its start would be noticed.
    AddFile(FileEntry("{app}\\a.txt"), "first file");
    TFileItem entry = FileEntry("{app}\\b.dll");
    entry.Flags = c.flags;
    entry.CopyMode = c.mode;
    entry.Flags2 = c.flags2;
    // Version 1.0 against the existing 2.0 brings up the newer-file question in the second row. In
    // the first row flags2 is 0, so the version is not looked at.
    entry.VersionMS = 0x00010000;
    AddFile(entry, "new");
    Build();
    TSeenAtBox seen;
    forms::AddListener(&seen);
    Script(std::string("answer yes ") + c.question + "\n");
    // With a frame of an hour no ordinary repaint falls due during the test; the label and gauge
    // can be right only if the question itself brings them up to date.
    Form().SetProgressFrame(std::chrono::hours(1));  // however slowly the test runs
    Extract();
    // The listener lives on the stack of this round and must be taken out before it goes out of
    // scope.
    forms::RemoveListener(&seen);
    EXPECT_EQ(seen.filename, "C:\\App\\b.dll") << c.question;
    EXPECT_GT(seen.progress, 0) << c.question;  // a.txt's data counted
    EXPECT_EQ(seen.gauge, seen.progress) << c.question;
  }
}

TEST_F(ExtractFilesTest, AReadOnlyExistingFileIsClearedOnRetryAndKeptOnIgnore) {
  for (const char* answer : {"retry", "ignore"}) {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
    PutFile(*machine_, "C:\\App\\a.txt", "old");
    ASSERT_TRUE(win::SetFileAttributesA("C:\\App\\a.txt", win::FILE_ATTRIBUTE_READONLY));
    AddFile(FileEntry("{app}\\a.txt"), "new");
    Build();
    Script(std::string("answer ") + answer + " 只读\n");
    Extract();
    const bool retried = answer == std::string("retry");
    EXPECT_EQ(Read("C:\\App\\a.txt"), retried ? "new" : "old");
    // One box for both answers: after Retry has cleared the attribute the replacement goes through
    // without asking again.
    ASSERT_EQ(Boxes(), 1);
    EXPECT_NE(Events("messagebox")[0].find("C:\\\\App\\\\a.txt\\r\\n\\r\\n已存在的文件被标记为只读."
                                           "\\r\\n\\r\\n单击“重试”会将只读标记去掉"),
              std::string::npos);
    // The gauge reaches the total also when the old file is kept, so the data of an ignored file
    // still counts.
    EXPECT_EQ(Form().Progress(), TotalCompressed());
  }
}

// Holds a file open without sharing deletion, as a running program holds its files.
class THeldFile {
 public:
  // The file stays held for as long as the object lives, so a test sets the time by the block it
  // puts the object in. Others may still read the file, but not delete or rename it.
  explicit THeldFile(const std::string& path)
      : handle_(win::CreateFileA(path, win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                 win::OPEN_EXISTING, 0, 0)) {
    // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_NE(handle_, win::INVALID_HANDLE_VALUE);
  }
  ~THeldFile() { win::CloseHandle(handle_); }

 private:
  win::HANDLE handle_;
};

TEST_F(ExtractFilesTest, AFileInUseIsReplacedAtRestartWhenTheEntryAllowsIt) {
  PutFile(*machine_, "C:\\App\\app.exe", "old");
  TFileItem entry = FileEntry("{app}\\app.exe");
  entry.Flags = fxReplaceAtReboot;
  AddFile(entry, "new");
  Build();
  {
    // The block covers Extract only; the checks after it look at the files once the handle is
    // closed.
    THeldFile held("C:\\App\\app.exe");
    Extract();
  }
  EXPECT_EQ(Read("C:\\App\\app.exe"), "old");
  EXPECT_TRUE(SetupState().NeedRestart);
  const std::vector<std::string> temps = TempFiles("C:\\App");
  ASSERT_EQ(temps.size(), 1u);
  // The random part of the name differs from run to run, so only the length is compared with the
  // pattern.
  EXPECT_EQ(temps[0].size(), std::string("C:\\App\\qz-XXXXX.tmp").size());
  EXPECT_EQ(Read(temps[0]), "new");
  // The record's second field names the temporary file, as the new contents are still there and
  // not under the final name.
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            std::vector<std::string>{"2 1 C:\\App\\app.exe|" + temps[0] + "||"});
  EXPECT_EQ(Boxes(), 0);
  // Windows NT keeps the pending rename in the registry.
  win::HKEY key = 0;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE,
                               "System\\CurrentControlSet\\Control\\Session Manager", 0,
                               win::KEY_QUERY_VALUE, &key),
            win::ERROR_SUCCESS);
  char value[512] = {};
  win::DWORD size = sizeof value;
  EXPECT_EQ(win::RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                                  reinterpret_cast<win::BYTE*>(value), &size),
            win::ERROR_SUCCESS);
  win::RegCloseKey(key);
  // The value holds pairs of source and destination, each ended by a zero, with one more zero
  // after the last pair. The ! before the destination allows an existing file to be replaced. The
  // string is built with its size, as otherwise it would end at the first zero.
  EXPECT_EQ(std::string(value, size), "\\??\\" + temps[0] + std::string(1, '\0') +
                                          "!\\??\\C:\\App\\app.exe" + std::string(2, '\0'));
}

TEST_F(ExtractFilesTest, AFileInUseWithoutRestartReplacementIsAnErrorThatKeepsTheOldFile) {
  PutFile(*machine_, "C:\\App\\app.exe", "old");
  // The only difference from the test before is that fxReplaceAtReboot is not set, which turns the
  // wait for a restart into an error box.
  AddFile(FileEntry("{app}\\app.exe"), "new");
  Build();
  Script("answer ignore 删除\n");
  {
    THeldFile held("C:\\App\\app.exe");
    Extract();
  }
  EXPECT_EQ(Read("C:\\App\\app.exe"), "old");
  EXPECT_FALSE(SetupState().NeedRestart);
  ASSERT_EQ(Boxes(), 1);
  EXPECT_NE(Events("messagebox")[0].find(
                "C:\\\\App\\\\app.exe\\r\\n\\r\\n当尝试删除已存在文件时发生错误。"
                "\\r\\n\\r\\n"),
            std::string::npos)
      << Events("messagebox")[0];
  EXPECT_TRUE(RecordTexts(Form().UndoLog).empty());
  // The new contents had been unpacked under a temporary name; Ignore has to remove that file as
  // well.
  EXPECT_TRUE(TempFiles("C:\\App").empty());
  EXPECT_EQ(Form().Progress(), TotalCompressed());
}

TEST_F(ExtractFilesTest, AFailedRenamePutsTheExistingFileBack) {
  PutFile(*machine_, "C:\\App\\a.txt", "old");
  AddFile(FileEntry("{app}\\a.txt"), "new");
  Build();
  // The move aside succeeds, the rename of the new file fails.
  win::InjectFault(win::FaultPoint::MoveFile, 2, win::ERROR_ACCESS_DENIED);
  Script("answer ignore 更改目的目录中文件名\n");
  Extract();
  // The old file was already under another name when the rename failed, so reading it here shows
  // that it was moved back. The check for temporary files covers both the moved file and the new
  // one.
  EXPECT_EQ(Read("C:\\App\\a.txt"), "old");
  EXPECT_EQ(Boxes(), 1);
  EXPECT_TRUE(TempFiles("C:\\App").empty());
}

TEST_F(ExtractFilesTest, CorruptDataIsOfferedAgainWithTheGaugeWhereItWas) {
  AddFile(FileEntry("{app}\\a.dat"), SampleContents(150000, 3));
  AddFile(FileEntry("{app}\\b.txt"), "second");
  ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
  Build();
  // A byte in the middle of the first stream changes: inflate or the checksum fails.
  std::string slice = built_.Slices[0];
  // The first stream's ID starts at offset 12, so offset 50016 falls well inside the data after
  // it. The exclusive or with a value other than zero is sure to change the byte.
  slice[12 + 4 + 50000] ^= 0x55;
  PutFile(*machine_, "C:\\Src\\SETUP.1", slice);
  // The damage is on the disk, so Retry reads the same bad byte and fails again; Ignore then gives
  // the file up.
  Script("answer retry 源文件已破损\nanswer ignore 源文件已破损\n");
  Extract();
  const std::vector<std::string> boxes = Events("messagebox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find(
                "\"text\":\"C:\\\\App\\\\a.dat\\r\\n\\r\\n当尝试拷贝文件时发生错误。\\r\\n\\r\\n"
                "源文件已破损\\r\\n\\r\\n单击“重试”再次尝试，单击“忽略”会放弃这个文件（不推荐），"
                "单击“中止”则取消安装。\""),
            std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[0].find("\"buttons\":\"abortretryignore\""), std::string::npos);
  EXPECT_NE(boxes[0].find("\"kind\":\"mkExclamation\""), std::string::npos);
  EXPECT_FALSE(IsExistingPath("C:\\App\\a.dat"));
  // The second file comes out whole although reading the first one broke off in the middle of its
  // data.
  EXPECT_EQ(Read("C:\\App\\b.txt"), "second");
  // Each attempt started from where the gauge stood; the ignored file counted once.
  EXPECT_EQ(Form().Progress(), TotalCompressed());
  EXPECT_TRUE(TempFiles("C:\\App").empty());
}

TEST_F(ExtractFilesTest, DataDamagedInEveryWayIsCorrupt) {
  struct Case {
    const char* name;
    // Each function damages one thing: a byte in the slice, or a field of the header data that no
    // longer fits the stream. The size is one too low, the checksum one too high, and the last
    // slice is given as 1 while the data runs on into later slices.
    void (*damage)(mksetup::TBuiltPackage&);
  } cases[] = {
      {"stream ID", [](mksetup::TBuiltPackage& b) { b.Slices[0][12 + 2] = 'x'; }},
      {"size", [](mksetup::TBuiltPackage& b) { --b.Data.Files[0].UncompressedSize; }},
      {"checksum", [](mksetup::TBuiltPackage& b) { ++b.Data.Files[0].Adler; }},
      {"past the last slice", [](mksetup::TBuiltPackage& b) { b.Data.FileData[0].LastSlice = 1; }},
  };
  for (const Case& c : cases) {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
    AddFile(FileEntry("{app}\\a.dat"), SampleContents(5000, 1));
    // Slices of 1000 bytes make the data span several of them, which the row about the last slice
    // depends on.
    Build(1000);
    c.damage(built_);
    // Build has already written the slices and filled the setup state, so the damaged slice and
    // the damaged entries have to be put in their place before Extract reads them.
    PutFile(*machine_, "C:\\Src\\SETUP.1", built_.Slices[0]);
    *SetupState().FileEntries[0] = built_.Data.Files[0];
    *SetupState().FileDataEntries[0] = built_.Data.FileData[0];
    Script("answer ignore 源文件已破损\n");
    Extract();
    // All four kinds of damage end in the same message, so the user sees one corrupt-file question
    // whatever the check that failed.
    EXPECT_EQ(Boxes("源文件已破损"), 1) << c.name;
    EXPECT_TRUE(TempFiles("C:\\App").empty()) << c.name;
  }
}

}  // namespace
