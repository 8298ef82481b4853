/*
 * Checks how Windows path strings are completed, resolved to host files, shortened, and mapped
 * back from host paths. Drive C: of the test machine is the host folder drives/c, so many results
 * are checked twice: through the Windows calls and directly on the host with stat, ifstream or
 * symlink. The tests start in C:\Work\Sub, the base for every relative name until a test changes
 * directory. Completing a name works on its text alone, while resolving and shortening look at
 * what is on the disk.
 */
#include "platform/kernel32/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "platform/machine/machine.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;
using testsupport::TempFolder;
using win::Utf8ToAnsi;

// Turns a failure into the text "<error N>", so a mismatch in EXPECT_EQ shows the error code
// beside the expected path. The call returns 0 on failure, the length without the NUL on success,
// and the size needed when the buffer is too small; hence n >= sizeof buffer also means there is
// no usable result.
std::string FullPathOf(const std::string& path) {
  char buffer[win::MAX_PATH];
  win::DWORD n = win::GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
  return n == 0 || n >= sizeof buffer ? "<error " + std::to_string(win::GetLastError()) + ">"
                                      : std::string(buffer, n);
}

class PathsTest : public MachineTest {
 protected:
  // The parent comes first because CreateDirectoryA makes one level at a time. A failed ASSERT
  // here keeps the test body from running with a wrong current directory.
  void SetUp() override {
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Work", nullptr));
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Work\\Sub", nullptr));
    ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Work\\Sub"));
  }
};

TEST_F(PathsTest, FullPathNames) {
  // Apart from Work and Sub, the folders named here are not created by the test, so the results
  // come from the text only. For example "/Work/./x/../y": slashes count as backslashes, the
  // leading one means the root of the current drive, "." drops out and ".." cancels x, which
  // leaves C:\Work\y.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"file.txt", "C:\\Work\\Sub\\file.txt"},
      {".\\file.txt", "C:\\Work\\Sub\\file.txt"},
      {"..\\file.txt", "C:\\Work\\file.txt"},
      {"..\\..\\..\\..\\file.txt", "C:\\file.txt"},  // ".." stops at the root
      {"\\file.txt", "C:\\file.txt"},
      {"/Work/./x/../y", "C:\\Work\\y"},
      {"C:\\a\\b\\", "C:\\a\\b\\"},
      {"C:\\a.\\b. ", "C:\\a\\b"},  // trailing dots and blanks go
      // Inside the path only a single final dot goes: "a " and "..." are names.
      {"C:\\a \\b", "C:\\a \\b"},
      {"C:\\a\\...\\b", "C:\\a\\...\\b"},
      {"C:\\a..\\b", "C:\\a..\\b"},
      {"C:", "C:\\Work\\Sub"},  // the current directory of the current drive
      {"D:x", "D:\\x"},         // another drive starts at its root
      {"c:\\", "c:\\"},
      {"\\\\server\\share\\x\\..\\y", "\\\\server\\share\\y"},
      {"C:\\a\\\\b", "C:\\a\\b"},
      // B1 5C is one double-byte character, not a name ending in a separator.
      {"C:\\\xB1\x5C\\x", "C:\\\xB1\x5C\\x"},
      {"C:\\a\xB1\x5C", "C:\\a\xB1\x5C"},
      {"C:\\a\xB1\x5C\\..", "C:\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FullPathOf(c.in), c.out) << c.in;
  char* filePart = nullptr;
  char buffer[win::MAX_PATH];
  // filePart points into buffer, not at the input: the full name is C:\Work\Sub\name.ext, so it
  // lands on offset 12, just after the last separator.
  win::GetFullPathNameA("name.ext", sizeof buffer, buffer, &filePart);
  ASSERT_NE(filePart, nullptr);
  EXPECT_STREQ(filePart, "name.ext");
  // Too small a buffer: the size needed, NUL included.
  EXPECT_EQ(win::GetFullPathNameA("abc", 4, buffer, nullptr),
            std::string("C:\\Work\\Sub\\abc").size() + 1);
  // Clears the error left by earlier calls, so the code checked below must come from the empty
  // name.
  win::SetLastError(0);
  EXPECT_EQ(win::GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
}

// A name whose double-byte character ends in the byte of a backslash is one name for every
// call that takes paths apart: made, found, listed and shortened whole.
TEST_F(PathsTest, ATrailByteLikeABackslashIsPartOfItsCharacter) {
  const std::string folder = "C:\\\xB1\x5C";
  const std::string file = folder + "\\\xB1\x5C.txt";
  ASSERT_TRUE(win::CreateDirectoryA(folder, nullptr));
  // CREATE_NEW fails when the file exists, so a valid handle proves that this call made it.
  win::HANDLE h = win::CreateFileA(file, win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW, 0, 0);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  win::CloseHandle(h);
  EXPECT_EQ(machine_.ReadHostFile(file), "");
  // Host names are UTF-8. Finding the file under the converted names proves that the folder and
  // the file each became one host name, not split at the 5C byte.
  EXPECT_TRUE(std::ifstream(machine_.Dir() + "/drives/c/" + win::AnsiToUtf8("\xB1\x5C") + "/" +
                            win::AnsiToUtf8("\xB1\x5C.txt"))
                  .good());
  char* filePart = nullptr;
  char buffer[win::MAX_PATH];
  win::GetFullPathNameA(file, sizeof buffer, buffer, &filePart);
  ASSERT_NE(filePart, nullptr);
  EXPECT_STREQ(filePart, "\xB1\x5C.txt");
  win::WIN32_FIND_DATAA data;
  // The pattern has to be split at the real separator before "*.txt", not at the 5C byte that ends
  // the folder's name.
  win::HANDLE find = win::FindFirstFileA(folder + "\\*.txt", &data);
  ASSERT_NE(find, win::INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "\xB1\x5C.txt");
  win::FindClose(find);
  // Both names already fit 8.3, as the character takes two bytes, so nothing is shortened and the
  // length stays 3 + 2 + 1 + 6 = 12.
  EXPECT_EQ(win::GetShortPathNameA(file, buffer, sizeof buffer),
            std::string("C:\\\xB1\x5C\\\xB1\x5C.txt").size());
}

TEST_F(PathsTest, CurrentDirectoryPerDrive) {
  win::MachineOptions options;
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Other", nullptr));
  char buffer[win::MAX_PATH];
  EXPECT_EQ(win::GetCurrentDirectoryA(sizeof buffer, buffer), std::string("C:\\Work\\Sub").size());
  EXPECT_STREQ(buffer, "C:\\Work\\Sub");
  // Success returns 11, the length without the NUL; a buffer of 3 returns 12, the size to allocate
  // with the NUL.
  EXPECT_EQ(win::GetCurrentDirectoryA(3, buffer), std::string("C:\\Work\\Sub").size() + 1);
  win::SetLastError(0);
  EXPECT_FALSE(win::SetCurrentDirectoryA("C:\\Missing"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  // The file must exist for the next check: a missing name gives ERROR_FILE_NOT_FOUND, but an
  // existing file that is no folder gives ERROR_DIRECTORY.
  win::HANDLE file =
      win::CreateFileA("C:\\Work\\f.txt", win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW, 0, 0);
  win::CloseHandle(file);
  EXPECT_FALSE(win::SetCurrentDirectoryA("C:\\Work\\f.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_DIRECTORY);
  EXPECT_TRUE(win::SetCurrentDirectoryA("..\\..\\Other"));
  EXPECT_EQ(FullPathOf("x"), "C:\\Other\\x");
}

TEST_F(PathsTest, NamesMatchWithoutRegardToCase) {
  machine_.WriteHostFile("C:\\Work\\ReadMe.TXT", "text");
  win::ResolvedPath r;
  // The spelling differs in case from the disk, and sub\.. has to cancel out. The result carries
  // the stored spelling in both name and host, which matters on a host that tells case apart.
  ASSERT_TRUE(win::ResolvePathEx("c:\\WORK\\sub\\..\\readme.txt", r));
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.name, "ReadMe.TXT");
  EXPECT_EQ(r.host, machine_.Dir() + "/drives/c/Work/ReadMe.TXT");
  // Chinese names are stored on the host in UTF-8.
  ASSERT_TRUE(win::CreateDirectoryA(Utf8ToAnsi("C:\\Work\\程序"), nullptr));
  struct stat st;
  EXPECT_EQ(::stat((machine_.Dir() + "/drives/c/Work/程序").c_str(), &st), 0);
}

TEST_F(PathsTest, ResolveErrors) {
  struct {
    const char* path;
    win::DWORD error;
  } cases[] = {
      {"C:\\Missing\\file.txt", win::ERROR_PATH_NOT_FOUND},
      {"Q:\\file.txt", win::ERROR_PATH_NOT_FOUND},
      {"A:\\file.txt", win::ERROR_NOT_READY},
      {"\\\\nosuch\\share\\file", win::ERROR_BAD_NETPATH},
      {"C:\\bad|name", win::ERROR_INVALID_NAME},
      {"C:\\what?.txt", win::ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    // A marker value: a call that returns "" without setting an error would leave 0xDEAD and fail
    // the comparison.
    win::SetLastError(0xDEAD);
    EXPECT_EQ(win::ResolvePath(c.path), "") << c.path;
    EXPECT_EQ(win::GetLastError(), c.error) << c.path;
  }
  // 303 characters in all, over the MAX_PATH limit of 260.
  std::string longPath = "C:\\" + std::string(300, 'a');
  EXPECT_EQ(win::ResolvePath(longPath), "");
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(PathsTest, HostilePathsStayInsideTheMachine) {
  TempFolder outside;
  std::string secret = outside.Path() + "/secret.txt";
  std::ofstream(secret) << "secret";
  std::string drive = machine_.Dir() + "/drives/c";
  // The four links cover a folder outside, a file outside, a target that does not exist, and a
  // relative target. "Work" is resolved from the link's own folder, so that one stays on the
  // drive.
  ASSERT_EQ(::symlink(outside.Path().c_str(), (drive + "/escape").c_str()), 0);
  ASSERT_EQ(::symlink(secret.c_str(), (drive + "/secret.lnk").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent/target", (drive + "/dangling").c_str()), 0);
  ASSERT_EQ(::symlink("Work", (drive + "/inside").c_str()), 0);

  // Lexical escapes stay at the drive's root.
  for (std::string path : {std::string("C:\\..\\..\\..\\machine.json"),
                           std::string("..\\..\\..\\..\\..\\machine.json"),
                           "C:" + secret,  // an absolute host path is a path on C:
                           std::string("/etc/passwd")}) {
    win::ResolvedPath r;
    // Two outcomes are accepted: refusal because a folder on the way does not exist on C:, or a
    // path below the drive's host folder where nothing exists.
    if (!win::ResolvePathEx(path, r)) {
      EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND) << path;  // no such folder on C:
      continue;
    }
    EXPECT_FALSE(r.exists) << path;
    EXPECT_EQ(r.host.compare(0, drive.size(), drive), 0) << path << " -> " << r.host;
  }
  // Links that lead out are refused.
  for (const char* path : {"C:\\escape\\secret.txt", "C:\\escape", "C:\\secret.lnk", "C:\\dangling",
                           "C:\\ESCAPE\\new.txt"}) {
    // The ESCAPE row differs in case and names a file not there yet, so the refusal must cover the
    // link in any spelling and names about to be created behind it.
    win::SetLastError(0);
    EXPECT_EQ(win::ResolvePath(path), "") << path;
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED) << path;
  }
  win::HANDLE h =
      win::CreateFileA("C:\\secret.lnk", win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, 0);
  EXPECT_EQ(h, win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  // Making a folder must not follow the dangling link and create its target on the host.
  EXPECT_FALSE(win::CreateDirectoryA("C:\\dangling", nullptr));
  // A link that stays inside its drive works.
  EXPECT_NE(win::ResolvePath("C:\\inside\\Sub"), "");
  // A search does not show links that lead out, nor anything behind them.
  win::WIN32_FIND_DATAA data;
  win::HANDLE search = win::FindFirstFileA("C:\\*", &data);
  ASSERT_NE(search, win::INVALID_HANDLE_VALUE);
  std::string names;
  // FindFirstFileA has already delivered the first entry, so it is added before FindNextFileA is
  // asked. The "|" after each name lets "inside|" match only at the end of an entry.
  do
    names += std::string(data.cFileName) + "|";
  while (win::FindNextFileA(search, &data));
  win::FindClose(search);
  EXPECT_EQ(names.find("escape"), std::string::npos) << names;
  EXPECT_EQ(names.find("secret"), std::string::npos) << names;
  EXPECT_NE(names.find("inside|"), std::string::npos) << names;
}

TEST_F(PathsTest, ShortPathNames) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Work\\Long Folder Name", nullptr));
  machine_.WriteHostFile("C:\\Work\\Long Folder Name\\Document File.html", "x");
  machine_.WriteHostFile("C:\\Work\\short.txt", "x");
  char buffer[win::MAX_PATH];
  // Only parts that do not fit 8.3 change: blanks drop out, six letters in upper case and "~1"
  // remain, and the extension is cut to three, so "Document File.html" becomes DOCUME~1.HTM. Other
  // parts keep the caller's spelling, as "c:\work" and the leading ".." show.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Work\\Long Folder Name\\Document File.html", "C:\\Work\\LONGFO~1\\DOCUME~1.HTM"},
      {"c:\\work\\long folder name", "c:\\work\\LONGFO~1"},
      {"C:\\Work\\short.txt", "C:\\Work\\short.txt"},
      {"..\\Long Folder Name", "..\\LONGFO~1"},
      {"C:\\Program Files\\Common Files", "C:\\PROGRA~1\\COMMON~1"},
      {"C:\\", "C:\\"},
  };
  for (const auto& c : cases) {
    win::DWORD n = win::GetShortPathNameA(c.in, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), c.out) << c.in;
  }
  // The 8.3 names resolve back to the same objects.
  EXPECT_EQ(win::ResolvePath("C:\\WORK\\LONGFO~1\\DOCUME~1.HTM"),
            win::ResolvePath("C:\\Work\\Long Folder Name\\Document File.html"));
  // Unlike GetFullPathNameA, shortening needs the object to exist.
  EXPECT_EQ(win::GetShortPathNameA("C:\\Work\\nothing.txt", buffer, sizeof buffer), 0u);
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  // The size needed is that of the short form, 16 characters plus the NUL, not of the longer
  // input.
  EXPECT_EQ(win::GetShortPathNameA("C:\\Work\\Long Folder Name", buffer, 5),
            std::string("C:\\Work\\LONGFO~1").size() + 1);
}

TEST_F(PathsTest, HostPathsOutsideTheDrivesGetARunDrive) {
  TempFolder cd;
  std::ofstream(cd.Path() + "/SETUP.0") << "x";
  // A host path below drives/c belongs to C: already, so it gets no new drive, and its ".." is
  // folded away.
  std::string onC = win::MapHostPath(machine_.Dir() + "/drives/c/Work/Sub/../x.txt");
  EXPECT_EQ(onC, "C:\\Work\\x.txt");
  // The folder holding the file becomes the root of the new drive, so only the file name follows
  // D:\.
  std::string mapped = win::MapHostPath(cd.Path() + "/SETUP.0");
  EXPECT_EQ(mapped, "D:\\SETUP.0");
  // The same folder keeps its letter; the new drive is a read-only CD.
  EXPECT_EQ(win::MapHostPath(cd.Path() + "/OTHER.TXT"), "D:\\OTHER.TXT");
  win::Drive* d = win::CurrentMachine().FindDrive('D');
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->type, win::DRIVE_CDROM);
  win::HANDLE h = win::CreateFileA("D:\\SETUP.0", win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                   win::OPEN_EXISTING, 0, 0);
  EXPECT_NE(h, win::INVALID_HANDLE_VALUE);
  // Closed before the delete, so that an open handle cannot be the cause of the refusal.
  win::CloseHandle(h);
  EXPECT_FALSE(win::DeleteFileA("D:\\SETUP.0"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

}  // namespace
