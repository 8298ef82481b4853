// The wizard's input checks on both shells: the directory check's steps and messages, the
// free-space and existing-directory questions with both answers, the group name check, and
// double-byte characters whose second byte looks like "\", "|", "[" or "]".
#include "ui/wizardchecks.h"

#include <gtest/gtest.h>

#include "platform/kernel32/files.h"
#include "wizardfixture.h"

namespace {

using namespace wizardtest;

// Double-byte characters of code page 936 whose second byte is 0x5C "\", 0x7C "|", 0x5B "["
// and 0x5D "]".
const std::string kBackslashChar = "\x8A\x5C";  // 奬
const std::string kBarChar = "\x83\x7C";        // 億
const std::string kOpenChar = "\x87\x5B";       // 嘯
const std::string kCloseChar = "\x89\x5D";      // 塢

const char* const kUNC =
    "安装程序不能安装到通用命名标准(UNC)目录。如果您希望安装到网络目录，您需要映射一个网络驱动器。";
const char* const kFullPath = "您必须输入包括盘符在内的完整路径。例如：\r\nC:\\APP";
const char* const kBadDrive = "您选择的驱动器不存在。请再选择一个。";
const char* const kDirCharsNew = "目录名不能包括任何的以下字符在冒号后面:\r\n\r\n/ : * ? \" < > |";
const char* const kDirCharsOld =
    "目录名不能包括任何的以下字符在冒号后面:\r\n\r\n/ : * ? \" < > | , ( ) [ ]";
const char* const kGroupEmpty = "您必须输入一个组名。";
const char* const kGroupCharsNew = "组名不能包括以下字符：\r\n\r\n/ : * ? \" < > | ,";
const char* const kGroupCharsOld = "组名不能包括以下字符：\r\n\r\n\\ / : * ? \" < > | ,";

struct TCheckCase {
  std::string input;  // code page 936
  bool accepted;
  std::string after;    // the edit's text afterwards
  const char* message;  // the error shown (UTF-8), nullptr for none
};

class ChecksTest : public WizardTest {
 protected:
  using WizardTest::WizardTest;

  // Runs a check on the text; the box it showed (if any) goes into `message`.
  template <class Check>
  void Expect(const TCheckCase& c, Check check, int row) {
    forms::TEdit edit(nullptr);
    edit.SetText(c.input);
    const size_t before = Boxes().size();
    EXPECT_EQ(check(edit), c.accepted) << "row " << row << ": " << U(c.input);
    EXPECT_EQ(edit.Text(), c.after) << "row " << row << ": " << U(c.input);
    const auto boxes = Boxes();
    if (!c.message) {
      EXPECT_EQ(boxes.size(), before) << "row " << row << ": " << U(c.input);
      return;
    }
    ASSERT_EQ(boxes.size(), before + 1) << "row " << row << ": " << U(c.input);
    const auto& box = boxes.back();
    EXPECT_EQ(box["text"], c.message) << "row " << row;
    EXPECT_EQ(box["kind"], "mkExclamation") << "row " << row;
    EXPECT_EQ(box["caption"], "Error") << "row " << row;
    EXPECT_EQ(box["buttons"], "ok") << "row " << row;
  }

  void ExpectDirectories(const std::vector<TCheckCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i)
      Expect(
          cases[i], [](forms::TEdit& e) { return ValidateDirectory(e); }, int(i));
  }
  void ExpectGroups(const std::vector<TCheckCase>& cases, bool noIcons = false) {
    for (size_t i = 0; i < cases.size(); ++i)
      Expect(
          cases[i], [noIcons](forms::TEdit& e) { return ValidateGroupName(e, noIcons); }, int(i));
  }

  // Sets the free space the machine reports for drive C:.
  void SetFreeSpaceOfC(unsigned long long bytes) {
    machine_.EditProfile([bytes](nlohmann::json& profile) {
      for (auto& d : profile["drives"])
        if (d["letter"] == "C") d["free"] = bytes;
    });
  }
};

// Windows NT 4.0: the new shell's sets.
class NewShellChecks : public ChecksTest {};
// Windows NT 3.51: the older shell's sets.
class OldShellChecks : public ChecksTest {
 protected:
  OldShellChecks() : ChecksTest("nt351") {}
};

// The cases that behave alike on both shells.
std::vector<TCheckCase> CommonDirectoryCases() {
  return {
      {"C:\\", false, "C:\\", kFullPath},  // 3 characters only
      {"C:\\A", true, "C:\\A", nullptr},
      {"\\\\server\\share\\app", false, "\\\\server\\share\\app", kUNC},
      {"C:\\\\app", false, "C:\\\\app", kUNC},  // a doubled backslash inside
      {"c:\\app", true, "c:\\app", nullptr},    // the letter is compared upper-cased
      {"1:\\app", false, "1:\\app", kBadDrive},
      {"C;\\app", false, "C;\\app", kFullPath},
      {"C:\\app\\", true, "C:\\app", nullptr},
      {" \t C:\\app \x01", true, "C:\\app", nullptr},  // spaces and control characters go
      {"Q:\\app", false, "Q:\\app", kBadDrive},        // no drive Q:
      {"A:\\app", false, "A:\\app", kBadDrive},        // a floppy drive without a disk
      {"C:\\app\\\\", false, "C:\\app\\\\", kUNC},
      // A double-byte character's second byte is no backslash and no forbidden character.
      {"C:\\" + kBarChar, true, "C:\\" + kBarChar, nullptr},
      {"C:\\" + kBackslashChar, true, "C:\\" + kBackslashChar, nullptr},
      {"C:\\" + kBackslashChar + "\\", true, "C:\\" + kBackslashChar, nullptr},
      {"C:\\" + kBackslashChar + "\\x", true, "C:\\" + kBackslashChar + "\\x", nullptr},
      {"C:\\" + kOpenChar + kCloseChar, true, "C:\\" + kOpenChar + kCloseChar, nullptr},
  };
}

TEST_F(NewShellChecks, DirectoryCases) {
  ASSERT_TRUE(HasNewShell());
  std::vector<TCheckCase> cases = CommonDirectoryCases();
  cases.push_back({"C:\\My App (1)", true, "C:\\My App (1)", nullptr});
  cases.push_back({"C:\\a:b", false, "C:\\a:b", kDirCharsNew});
  cases.push_back({"C:\\a|b\\", false, "C:\\a|b\\", kDirCharsNew});  // refused before the strip
  cases.push_back({"C:\\a,b", true, "C:\\a,b", nullptr});
  ExpectDirectories(cases);
}

TEST_F(OldShellChecks, DirectoryCases) {
  ASSERT_FALSE(HasNewShell());
  std::vector<TCheckCase> cases = CommonDirectoryCases();
  cases.push_back({"C:\\My App (1)", false, "C:\\My App (1)", kDirCharsOld});
  cases.push_back({"C:\\a:b", false, "C:\\a:b", kDirCharsOld});
  cases.push_back({"C:\\a[1]", false, "C:\\a[1]", kDirCharsOld});
  cases.push_back({"C:\\a,b", false, "C:\\a,b", kDirCharsOld});
  ExpectDirectories(cases);
}

std::vector<TCheckCase> CommonGroupCases() {
  return {
      {"   ", false, "", kGroupEmpty},
      {"\\", false, "", kGroupEmpty},
      {"Games", true, "Games", nullptr},
      {"A|B", false, "A|B", nullptr},  // message filled in per shell below
      {kBarChar + kOpenChar + kCloseChar, true, kBarChar + kOpenChar + kCloseChar, nullptr},
      // The second byte 0x5C is part of the character: no backslash to drop or collapse.
      {kBackslashChar, true, kBackslashChar, nullptr},
      {kBackslashChar + "\\", true, kBackslashChar, nullptr},
  };
}

TEST_F(NewShellChecks, GroupCases) {
  std::vector<TCheckCase> cases = CommonGroupCases();
  cases[3].message = kGroupCharsNew;
  cases.push_back({"  \\\\Games\\\\\\Fun\\ ", true, "Games\\Fun", nullptr});
  cases.push_back({kBackslashChar + "\\\\" + kBackslashChar, true,
                   kBackslashChar + "\\" + kBackslashChar, nullptr});
  cases.push_back({"a,b", false, "a,b", kGroupCharsNew});
  ExpectGroups(cases);
}

TEST_F(OldShellChecks, GroupCases) {
  std::vector<TCheckCase> cases = CommonGroupCases();
  cases[3].message = kGroupCharsOld;
  cases.push_back({"  \\\\Games\\\\\\Fun\\ ", false, "Games\\Fun", kGroupCharsOld});
  cases.push_back({kBackslashChar + "\\" + kBackslashChar, false,
                   kBackslashChar + "\\" + kBackslashChar, kGroupCharsOld});
  ExpectGroups(cases);
}

TEST_F(NewShellChecks, NoIconsPassesTheGroupUntouched) {
  ExpectGroups({{"   ", true, "   ", nullptr}, {"a|b", true, "a|b", nullptr}}, true);
}

TEST_F(NewShellChecks, TooLittleFreeSpaceAsksWithNoAsDefault) {
  SetFreeSpaceOfC(1048576);  // 1024 KB
  SetupState().TotalSize = 3 * 1048576 + 1023;
  forms::TEdit edit(nullptr);
  edit.SetText("C:\\app\\");
  EXPECT_FALSE(ValidateDirectory(edit));  // the default answer: No
  EXPECT_EQ(edit.Text(), "C:\\app");      // written back before the question

  automation::StartScript("answer yes 没有足够的磁盘空间\n");
  ASSERT_TRUE(win::CreateDirectoryA("C:\\app", nullptr));
  EXPECT_TRUE(ValidateDirectory(edit));  // Yes goes on to the existing-directory question

  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(boxes[i]["caption"], "没有足够的磁盘空间");
    EXPECT_EQ(boxes[i]["text"],
              "安装程序需要至少 3072KB 可用磁盘空间, 但选择的驱动器只有 1024KB 可用空间。"
              "\r\n\r\n您还是要继续吗？");
    EXPECT_EQ(boxes[i]["kind"], "mkQuestion");
    EXPECT_EQ(boxes[i]["buttons"], "yesno");
  }
  EXPECT_EQ(boxes[0]["answer"], "no");
  EXPECT_EQ(boxes[0]["by"], "default");
  EXPECT_EQ(boxes[1]["answer"], "yes");
  EXPECT_EQ(boxes[2]["caption"], "目录已经存在");
}

TEST_F(NewShellChecks, SizesOfSeveralGigabytesAndTerabytesAreNotWrapped) {
  // 4 TB free is 0 modulo 2^32 bytes: no question for a 10 MB product.
  SetFreeSpaceOfC(4ull << 40);
  forms::TEdit edit(nullptr);
  edit.SetText("C:\\app");
  EXPECT_TRUE(ValidateDirectory(edit));
  EXPECT_TRUE(Boxes().empty());
  std::uint64_t free = 0;
  ASSERT_TRUE(GetDriveFreeSpace('C', free));
  EXPECT_EQ(free, 4ull << 40);

  // A total of 2 GiB or more is a count of bytes, not a negative number.
  SetFreeSpaceOfC(1ull << 30);
  SetupState().TotalSize = -1;  // 4294967295 bytes
  EXPECT_FALSE(ValidateDirectory(edit));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0]["text"],
            "安装程序需要至少 4194303KB 可用磁盘空间, 但选择的驱动器只有 1048576KB 可用空间。"
            "\r\n\r\n您还是要继续吗？");
}

TEST_F(NewShellChecks, ExistingDirectoryAsksWithYesAsDefault) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\app", nullptr));
  forms::TEdit edit(nullptr);
  edit.SetText("C:\\app\\");
  EXPECT_TRUE(ValidateDirectory(edit));  // the default answer: Yes
  automation::StartScript("answer no 目录已经存在\n");
  EXPECT_FALSE(ValidateDirectory(edit));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box["caption"], "目录已经存在");
    EXPECT_EQ(box["text"], "目录 C:\\app 已经存在。\r\n\r\n您还是要安装到该目录吗？");
    EXPECT_EQ(box["kind"], "mkQuestion");
    EXPECT_EQ(box["buttons"], "yesno");
  }
  EXPECT_EQ(boxes[0]["answer"], "yes");
  EXPECT_EQ(boxes[0]["by"], "default");
  EXPECT_EQ(boxes[1]["answer"], "no");

  // A file of that name is no directory.
  machine_.WriteHostFile("C:\\file", "x");
  edit.SetText("C:\\file");
  EXPECT_TRUE(ValidateDirectory(edit));
  EXPECT_EQ(Boxes().size(), 2u);
  // hoNoExistingDirQuestion asks nothing.
  SetupState().SetupHeader.Options |= hoNoExistingDirQuestion;
  edit.SetText("C:\\app");
  EXPECT_TRUE(ValidateDirectory(edit));
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST(SpacedCharList, SeparatesTheCharactersWithSingleSpaces) {
  EXPECT_EQ(SpacedCharList("/:*?"), "/ : * ?");
  EXPECT_EQ(SpacedCharList("a b  c"), "a b c");
  EXPECT_EQ(SpacedCharList(""), "");
  EXPECT_EQ(SpacedCharList(DirectoryForbiddenChars(true)), "/ : * ? \" < > |");
  EXPECT_EQ(DirectoryForbiddenChars(false).size(), 13u);
  EXPECT_EQ(GroupForbiddenChars(true).size(), 9u);
  EXPECT_EQ(GroupForbiddenChars(false).size(), 10u);
  EXPECT_EQ(GroupForbiddenChars(false)[0], '\\');
}

}  // namespace
