/*
 * Drives the emulated Win32 file calls against a machine whose drives are folders on the host,
 * checking the result and the last error of each case. Most tests share a fixture whose helpers
 * open, fill and read files through the same calls under test. Share modes are also tried against
 * a second process, started and stopped by a small helper class, and read-only media get a machine
 * of their own. The last error is one value that later calls may overwrite, so each check of it
 * has to follow the failing call directly.
 */
#include "platform/kernel32/files.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/host/xattr.h"
#include "platform/kernel32/faults.h"
#include "platform/kernel32/filetime.h"
#include "platform/kernel32/find.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/machine.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;
using win::DWORD;
using win::HANDLE;
using win::INVALID_HANDLE_VALUE;

// Make and Read close their handle before they return, so a test can check a file's contents
// between two steps without a handle of its own getting in the way of the next open.
class FilesTest : public MachineTest {
 protected:
  // Checks nothing itself: the caller compares the handle with INVALID_HANDLE_VALUE. The flags
  // argument carries attributes for a new file as well as flags such as
  // FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
              DWORD flags = 0) {
    return win::CreateFileA(path, access, share, nullptr, disposition, flags, 0);
  }
  // Replaces a file that is already there, and shares nothing while writing, so it fails if the
  // file is still held open. A failed ASSERT leaves only this helper, not the test that called it.
  void Make(const std::string& path, const std::string& content) {
    HANDLE h = Open(path, win::GENERIC_WRITE, 0, win::CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path << " error " << win::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(
        win::WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    win::CloseHandle(h);
  }
  // An open that fails comes back as text, such as "<error 2>" for a missing file, so a failed
  // comparison shows the reason. The result is cut to the bytes really read.
  std::string Read(const std::string& path) {
    HANDLE h = Open(path, win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return "<error " + std::to_string(win::GetLastError()) + ">";
    std::string content(win::GetFileSize(h, nullptr), '\0');
    DWORD got = 0;
    win::ReadFile(h, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
    win::CloseHandle(h);
    return content.substr(0, got);
  }
};

// A FIFO, a socket or a device inside a drive (or a link to one) is not a file Windows would
// open: every open is refused at once with ERROR_ACCESS_DENIED, never blocking in the host.
TEST_F(FilesTest, SpecialHostFilesAreRefusedWithoutBlocking) {
  // The special files are made with host calls straight in the folder behind drive C:, since the
  // Win32 calls offer no way to make them.
  const std::string c = machine_.Dir() + "/drives/c/";
  ASSERT_EQ(mkfifo((c + "FIFO.0").c_str(), 0666), 0);
  ASSERT_EQ(symlink((c + "FIFO.0").c_str(), (c + "TOFIFO.0").c_str()), 0);
  // A link to a device needs no special rights, so the device case is covered even when the node
  // further down cannot be made.
  ASSERT_EQ(symlink("/dev/zero", (c + "ZERO.0").c_str()), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = c + "SOCKET.0";
  // The path must be shorter than the array, not just fit it: copy writes no terminating zero, so
  // the one left by the zeroed struct has to remain.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::vector<std::string> names = {"C:\\FIFO.0", "C:\\TOFIFO.0", "C:\\ZERO.0", "C:\\SOCKET.0"};
  // A device node can be made only by root.
  if (mknod((c + "DEVICE.0").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0)
    names.push_back("C:\\DEVICE.0");
  // A plain host open of a FIFO for reading waits for a writer, and one for writing waits for a
  // reader. Nobody opens the other end here, so an open that reached the host that way would hang
  // the test instead of failing it.
  struct {
    DWORD access;
    DWORD disposition;
  } opens[] = {{win::GENERIC_READ, win::OPEN_EXISTING},
               {win::GENERIC_WRITE, win::OPEN_EXISTING},
               {win::GENERIC_READ | win::GENERIC_WRITE, win::OPEN_ALWAYS},
               {win::GENERIC_WRITE, win::CREATE_ALWAYS}};
  for (const std::string& name : names) {
    for (const auto& o : opens) {
      HANDLE h = Open(name, o.access, win::FILE_SHARE_READ, o.disposition);
      EXPECT_EQ(h, INVALID_HANDLE_VALUE) << name;
      EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED) << name;
      if (h != INVALID_HANDLE_VALUE) win::CloseHandle(h);
    }
  }
  close(sock);
}

// Each row gets a file name of its own, so no row sees what another left. An error can go with
// success: CREATE_ALWAYS and OPEN_ALWAYS over an existing file give a handle and
// ERROR_ALREADY_EXISTS.
TEST_F(FilesTest, CreationDispositions) {
  struct {
    DWORD disposition;
    bool exists;
    bool ok;
    DWORD error;
    // Null means that the file must not exist after the call.
    const char* content;  // afterwards
  } cases[] = {
      {win::CREATE_NEW, false, true, 0, ""},
      {win::CREATE_NEW, true, false, win::ERROR_FILE_EXISTS, "old"},
      {win::CREATE_ALWAYS, false, true, 0, ""},
      {win::CREATE_ALWAYS, true, true, win::ERROR_ALREADY_EXISTS, ""},
      {win::OPEN_EXISTING, false, false, win::ERROR_FILE_NOT_FOUND, nullptr},
      {win::OPEN_EXISTING, true, true, 0, "old"},
      {win::OPEN_ALWAYS, false, true, 0, ""},
      {win::OPEN_ALWAYS, true, true, win::ERROR_ALREADY_EXISTS, "old"},
      {win::TRUNCATE_EXISTING, false, false, win::ERROR_FILE_NOT_FOUND, nullptr},
      {win::TRUNCATE_EXISTING, true, true, 0, ""},
  };
  int row = 0;
  for (const auto& c : cases) {
    std::string path = "C:\\case" + std::to_string(++row) + ".txt";
    if (c.exists) Make(path, "old");
    // A value no row expects, so the rows with error 0 prove that a successful open resets the
    // last error rather than leaving it alone.
    win::SetLastError(0xDEAD);
    HANDLE h = Open(path, win::GENERIC_READ | win::GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << "row " << row;
    EXPECT_EQ(win::GetLastError(), c.error) << "row " << row;
    // The handle shares nothing, so it has to be closed before Read can open the file.
    if (h != INVALID_HANDLE_VALUE) win::CloseHandle(h);
    if (c.content)
      EXPECT_EQ(Read(path), c.content) << "row " << row;
    else
      EXPECT_EQ(win::GetFileAttributesA(path), win::INVALID_FILE_ATTRIBUTES) << "row " << row;
  }
  // 0 is none of the creation dispositions. The checks after it tell a missing parent folder (path
  // not found) from a folder opened as if it were a file (access denied).
  EXPECT_EQ(Open("C:\\x", win::GENERIC_READ, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Open("C:\\nofolder\\x", win::GENERIC_WRITE, 0, win::CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Open("C:\\WINNT", win::GENERIC_READ, 0, win::OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, ReadWriteSeekAndSize) {
  HANDLE h = Open("C:\\data.bin", win::GENERIC_READ | win::GENERIC_WRITE, 0, win::CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(win::WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  // From offset 6 of the 11 bytes, the read below asks for 16 and gets the 5 that are left,
  // "world". A short read is a success.
  EXPECT_EQ(win::SetFilePointer(h, 6, nullptr, win::FILE_BEGIN), 6u);
  char buffer[16] = {};
  ASSERT_TRUE(win::ReadFile(h, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "world");
  ASSERT_TRUE(win::ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // at the end: 0 bytes
  EXPECT_EQ(n, 0u);
  // The file has 11 bytes: 11 - 5 gives 6, then 6 - 1 gives 5, then 5 - 6 would be -1, which is
  // refused.
  EXPECT_EQ(win::SetFilePointer(h, -5, nullptr, win::FILE_END), 6u);
  EXPECT_EQ(win::SetFilePointer(h, -1, nullptr, win::FILE_CURRENT), 5u);
  EXPECT_EQ(win::SetFilePointer(h, -6, nullptr, win::FILE_CURRENT), win::INVALID_SET_FILE_POINTER);
  EXPECT_EQ(win::GetLastError(), win::ERROR_NEGATIVE_SEEK);
  // With a high part given, the distance has 64 bits: high 1 and low 0 make 4 GB. The low half of
  // the new position is returned and the high half is written back, so a result of 0 is no failure
  // here.
  win::LONG high = 1;
  EXPECT_EQ(win::SetFilePointer(h, 0, &high, win::FILE_BEGIN), 0u);  // 4 GB
  EXPECT_EQ(high, 1);
  EXPECT_EQ(win::SetFilePointer(h, 5, nullptr, win::FILE_BEGIN), 5u);
  // Cuts the file at the current position, 5, which leaves "hello" of "hello world".
  ASSERT_TRUE(win::SetEndOfFile(h));
  // Starts at a value other than 0, so the check shows that the call stored the high part.
  DWORD sizeHigh = 7;
  EXPECT_EQ(win::GetFileSize(h, &sizeHigh), 5u);
  EXPECT_EQ(sizeHigh, 0u);
  win::CloseHandle(h);
  EXPECT_EQ(Read("C:\\data.bin"), "hello");
  // A handle without write access cannot write, and a closed handle is gone.
  h = Open("C:\\data.bin", win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING);
  EXPECT_FALSE(win::WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  EXPECT_TRUE(win::CloseHandle(h));
  // Nothing is opened after the first close, so the old value cannot have been given to a new
  // handle.
  EXPECT_FALSE(win::CloseHandle(h));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
  EXPECT_FALSE(win::ReadFile(h, buffer, 1, &n, nullptr));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
}

// Two opens agree only if each one's share mode allows the other's access, so the check runs both
// ways. A writer sharing reading shuts out a reader that shares only reading, because the reader
// does not allow the writer; once the reader shares writing too, both fit. In the last row the
// first open asks for no access and so conflicts with nothing, although both share nothing.
TEST_F(FilesTest, ShareModesWithinTheProcess) {
  Make("C:\\shared.txt", "x");
  const DWORD R = win::GENERIC_READ, W = win::GENERIC_WRITE, D = win::DELETE;
  const DWORD sR = win::FILE_SHARE_READ, sW = win::FILE_SHARE_WRITE, sD = win::FILE_SHARE_DELETE;
  struct {
    DWORD access1, share1, access2, share2;
    bool second;
  } cases[] = {
      {R, sR, R, sR, true},
      {R, 0, R, sR, false},
      {R, sR, W, sR | sW, false},
      {R, sR | sW, W, sR | sW, true},
      {W, sR, R, sR, false},
      {W, sR, R, sR | sW, true},
      {R, sR, D, sR | sW | sD, false},
      {R, sR | sD, D, sR | sD, true},
      {0, 0, R | W, 0, true},
  };
  int row = 0;
  for (const auto& c : cases) {
    ++row;
    HANDLE a = Open("C:\\shared.txt", c.access1, c.share1, win::OPEN_EXISTING);
    // The first open of a row must succeed, which needs the handles of the row before to be
    // closed, as all rows use the same file.
    ASSERT_NE(a, INVALID_HANDLE_VALUE) << "row " << row;
    HANDLE b = Open("C:\\shared.txt", c.access2, c.share2, win::OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second) << "row " << row;
    if (b == INVALID_HANDLE_VALUE)
      EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
    else
      win::CloseHandle(b);
    win::CloseHandle(a);
  }
  // Deleting or renaming a file needs the deletion share from those who hold it, and this handle
  // shares only reading.
  HANDLE a = Open("C:\\shared.txt", R, sR, win::OPEN_EXISTING);
  EXPECT_FALSE(win::DeleteFileA("C:\\shared.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(win::MoveFileA("C:\\shared.txt", "C:\\moved.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
  // A rename onto a held file is refused as well: here it is the target that is in use, not the
  // source. The same call passes once the handle is closed.
  Make("C:\\new.txt", "new");
  EXPECT_FALSE(win::MoveFileNow("C:\\new.txt", "C:\\shared.txt", win::MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
  win::CloseHandle(a);
  EXPECT_TRUE(win::MoveFileNow("C:\\new.txt", "C:\\shared.txt", win::MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read("C:\\shared.txt"), "new");
  EXPECT_TRUE(win::DeleteFileA("C:\\shared.txt"));
}

// A second process holds a file open through "winsim hold".
class Holder {
 public:
  // Returns once the child has printed a line or has ended. If a pipe, the fork or the program
  // fails, Line() stays empty or differs from "held", so tests must check it before they rely on
  // the file being held.
  Holder(const std::string& machineDir, const std::string& path, const std::string& share) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid_ = ::fork();
    // The child closes its copy of the input pipe's write end. If it kept that, it would never see
    // the end of its input when Release closes the parent's copy.
    if (pid_ == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      ::close(toChild[1]);
      ::close(fromChild[0]);
      // An empty share leaves the option out. If exec fails, _exit ends the child without running
      // the test program's own exit handlers.
      std::string winsim = std::string(ANZHUANG_BIN_DIR) + "/winsim";
      if (share.empty())
        ::execl(winsim.c_str(), "winsim", "hold", machineDir.c_str(), path.c_str(), nullptr);
      else
        ::execl(winsim.c_str(), "winsim", "hold", machineDir.c_str(), path.c_str(), "--share",
                share.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // As long as this end stays open, the child's input does not end and it goes on holding the
    // file.
    input_ = toChild[1];
    // The parent's copy of the output pipe's write end is closed by now, so a child that dies
    // without printing a newline ends the loop instead of blocking it.
    char c;
    while (::read(fromChild[0], &c, 1) == 1 && c != '\n')
      line_ += c;
    ::close(fromChild[0]);
  }
  // Works after Release or Kill too, because both leave behind -1 for what they have already dealt
  // with.
  ~Holder() { Release(); }
  const std::string& Line() const { return line_; }
  // The input must be closed before the wait, or parent and child would wait for each other.
  void Release() {  // closes the holder's input: it closes the file and ends
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    Wait();
  }
  // Leaves the input pipe open; the destructor closes it through Release.
  void Kill() {  // the holder crashes without closing anything
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  // Returns when the process is gone, so what the test does next does not race with the child
  // closing its file. Resetting the pid keeps a later call from signalling or awaiting a process
  // that has been reaped.
  void Wait() {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  int input_ = -1;
  std::string line_;
};

TEST_F(FilesTest, ShareModesHoldAcrossProcesses) {
  // The holder is a separate program, so without it there is nothing to test against.
  if (::access((std::string(ANZHUANG_BIN_DIR) + "/winsim").c_str(), X_OK) != 0)
    GTEST_SKIP() << "winsim is not built";
  Make("C:\\held.txt", "x");
  {
    // "r" shares reading only: deleting and opening for writing are refused, while a second reader
    // gets in.
    Holder holder(machine_.Dir(), "C:\\held.txt", "r");
    ASSERT_EQ(holder.Line(), "held");
    EXPECT_FALSE(win::DeleteFileA("C:\\held.txt"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Open("C:\\held.txt", win::GENERIC_WRITE, win::FILE_SHARE_READ, win::OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    HANDLE reader =
        Open("C:\\held.txt", win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    win::CloseHandle(reader);
    // Waits for the holder to end, so the deletion below can be expected to succeed at once.
    holder.Release();
    EXPECT_TRUE(win::DeleteFileA("C:\\held.txt"));
  }
  Make("C:\\held.txt", "x");
  {
    // A holder that shares deletion does not stop it.
    Holder holder(machine_.Dir(), "c:\\HELD.TXT", "rwd");
    // The holder names the file in another letter case, and the "d" in its share is what lets the
    // rename through.
    ASSERT_EQ(holder.Line(), "held");
    EXPECT_TRUE(win::MoveFileA("C:\\held.txt", "C:\\renamed.txt"));
  }
  {
    // A holder that crashed leaves nothing behind.
    Holder holder(machine_.Dir(), "C:\\renamed.txt", "");
    // With nothing shared, the deletion is refused until the holder is killed, which shows that
    // the lock was real before it vanished.
    ASSERT_EQ(holder.Line(), "held");
    EXPECT_FALSE(win::DeleteFileA("C:\\renamed.txt"));
    holder.Kill();
    EXPECT_TRUE(win::DeleteFileA("C:\\renamed.txt"));
  }
}

// Root passes the host's permission checks, so a refusal there has to come from the emulated
// attribute.
TEST_F(FilesTest, ReadOnlyFilesRefuseChangesEvenForRoot) {
  Make("C:\\locked.txt", "keep");
  ASSERT_TRUE(win::SetFileAttributesA("C:\\locked.txt", win::FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(win::GetFileAttributesA("C:\\locked.txt"), win::FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(win::DeleteFileA("C:\\locked.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  // Every one of these asks for write access to the existing file. CREATE_ALWAYS and
  // TRUNCATE_EXISTING would also empty it, and the content check further down shows that they did
  // not.
  for (DWORD disposition : {win::OPEN_EXISTING, win::CREATE_ALWAYS, win::TRUNCATE_EXISTING}) {
    EXPECT_EQ(Open("C:\\locked.txt", win::GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  }
  // The read-only file is now the target: neither a replacing move nor a copy allowed to overwrite
  // may touch it.
  Make("C:\\other.txt", "other");
  EXPECT_FALSE(win::MoveFileNow("C:\\other.txt", "C:\\locked.txt", win::MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(win::CopyFileA("C:\\other.txt", "C:\\locked.txt", win::FALSE));
  EXPECT_EQ(Read("C:\\locked.txt"), "keep");
  // Renaming a read-only file is allowed, and the attribute moves with it.
  EXPECT_TRUE(win::MoveFileA("C:\\locked.txt", "C:\\still-locked.txt"));
  EXPECT_EQ(win::GetFileAttributesA("C:\\still-locked.txt"), win::FILE_ATTRIBUTE_READONLY);
  // Setting NORMAL clears the other attributes. It is reported only when nothing else is set, and
  // the file can then be deleted.
  ASSERT_TRUE(win::SetFileAttributesA("C:\\still-locked.txt", win::FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(win::GetFileAttributesA("C:\\still-locked.txt"), win::FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(win::DeleteFileA("C:\\still-locked.txt"));
  // A read-only folder cannot be removed.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\ro", nullptr));
  ASSERT_TRUE(win::SetFileAttributesA("C:\\ro", win::FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(win::GetFileAttributesA("C:\\ro"),
            win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(win::RemoveDirectoryA("C:\\ro"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, AttributesOfNewAndHiddenFiles) {
  // The archive attribute is added to a new file without being asked for, so three attributes come
  // back for the two given.
  HANDLE h = Open("C:\\hidden.sys", win::GENERIC_WRITE, 0, win::CREATE_NEW,
                  win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM);
  win::CloseHandle(h);
  EXPECT_EQ(win::GetFileAttributesA("C:\\hidden.sys"),
            win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM | win::FILE_ATTRIBUTE_ARCHIVE);
  // CREATE_ALWAYS over a hidden file must name the attribute, as on Windows.
  EXPECT_EQ(Open("C:\\hidden.sys", win::GENERIC_WRITE, 0, win::CREATE_ALWAYS),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  // The same call passes once it names both attributes the file carries.
  h = Open("C:\\hidden.sys", win::GENERIC_WRITE, 0, win::CREATE_ALWAYS,
           win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  win::CloseHandle(h);
  EXPECT_EQ(win::GetFileAttributesA("C:\\WINNT"), win::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(win::GetFileAttributesA("C:\\"), win::FILE_ATTRIBUTE_DIRECTORY);
  // A missing last name gives file not found, a missing folder before it gives path not found.
  EXPECT_EQ(win::GetFileAttributesA("C:\\none"), win::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(win::GetFileAttributesA("C:\\none\\x"), win::INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
  // Writing sets the archive attribute again.
  ASSERT_TRUE(win::SetFileAttributesA("C:\\hidden.sys", win::FILE_ATTRIBUTE_NORMAL));
  // The attributes were just cleared, archive included, so the archive bit seen at the end can
  // only come from this one-byte write.
  h = Open("C:\\hidden.sys", win::GENERIC_WRITE, 0, win::OPEN_EXISTING);
  DWORD n;
  win::WriteFile(h, "x", 1, &n, nullptr);
  win::CloseHandle(h);
  EXPECT_EQ(win::GetFileAttributesA("C:\\hidden.sys"), win::FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FilesTest, FileTimes) {
  Make("C:\\timed.txt", "x");
  HANDLE h = Open("C:\\timed.txt", win::GENERIC_READ | win::GENERIC_WRITE, 0, win::OPEN_EXISTING);
  win::FILETIME created, written;
  ASSERT_TRUE(win::GetFileTime(h, &created, nullptr, &written));
  win::FILETIME now = win::CurrentFileTime();
  EXPECT_LE(win::CompareFileTime(&created, &now), 0);
  // Two times a year apart, so that creation and last write mixed up would show in the checks.
  win::SYSTEMTIME st{};
  st.wYear = 1999;
  st.wMonth = 12;
  st.wDay = 31;
  st.wHour = 23;
  st.wMinute = 59;
  st.wSecond = 58;
  win::FILETIME old, older;
  ASSERT_TRUE(win::SystemTimeToFileTime(&st, &old));
  st.wYear = 1998;
  ASSERT_TRUE(win::SystemTimeToFileTime(&st, &older));
  // The arguments are creation, last access and last write; a null one is left unchanged.
  ASSERT_TRUE(win::SetFileTime(h, &older, nullptr, &old));
  win::CloseHandle(h);
  // Read back through a new handle, so the times must have outlived the one that set them, its
  // closing included.
  h = Open("C:\\timed.txt", win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING);
  ASSERT_TRUE(win::GetFileTime(h, &created, nullptr, &written));
  EXPECT_EQ(written, old);
  EXPECT_EQ(created, older);
  EXPECT_FALSE(win::SetFileTime(h, nullptr, nullptr, &old));  // opened for reading only
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  win::CloseHandle(h);
  // Folders are opened for their times with FILE_FLAG_BACKUP_SEMANTICS.
  h = Open("C:\\WINNT", win::GENERIC_WRITE, win::FILE_SHARE_READ, win::OPEN_EXISTING,
           win::FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(win::SetFileTime(h, nullptr, nullptr, &old));
  win::CloseHandle(h);
}

// A file made with its creation time has it from the start, for any reader while it is still
// open (as found in its folder), and its state is written once: the kept value is the final one.
TEST_F(FilesTest, NewFileWithItsCreationTime) {
  win::SYSTEMTIME st{};
  st.wYear = 2001;
  st.wMonth = 2;
  st.wDay = 3;
  win::FILETIME created;
  ASSERT_TRUE(win::SystemTimeToFileTime(&st, &created));
  // Hidden is asked for and archive comes with it, as for any new file made by CREATE_NEW above.
  HANDLE h = win::CreateNewFileA("C:\\made.txt", win::GENERIC_WRITE, 0, win::FILE_ATTRIBUTE_HIDDEN,
                                 created);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The file is still open with nothing shared. A search reads the folder's entry and does not
  // open the file, so it is not refused.
  win::WIN32_FIND_DATAA found{};
  HANDLE find = win::FindFirstFileA("C:\\made.txt", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  win::FindClose(find);
  EXPECT_EQ(found.ftCreationTime, created);
  EXPECT_EQ(found.dwFileAttributes, win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_ARCHIVE);
  std::string kept;
  ASSERT_EQ(host::GetExtendedAttribute(machine_.Host("C:\\made.txt"), "user.anzhuang", kept), 0);
  // The attributes are kept in hexadecimal: hidden is 0x2 and archive 0x20, together 22. The
  // creation time follows as a decimal count of ticks.
  EXPECT_EQ(kept, "a=22 c=" + std::to_string(win::FileTimeToTicks(created)));
  win::CloseHandle(h);
  // CREATE_NEW: an existing file is refused and keeps its own creation time.
  win::FILETIME later = created;
  // One step of the high half is 2^32 ticks of 100 ns, about seven minutes, so a creation time
  // replaced by mistake would be noticed.
  later.dwHighDateTime += 1;
  EXPECT_EQ(win::CreateNewFileA("C:\\made.txt", win::GENERIC_WRITE, 0, 0, later),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_EXISTS);
  find = win::FindFirstFileA("C:\\made.txt", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  win::FindClose(find);
  EXPECT_EQ(found.ftCreationTime, created);
}

TEST_F(FilesTest, DeleteMoveAndCopy) {
  Make("C:\\a.txt", "aaa");
  EXPECT_FALSE(win::DeleteFileA("C:\\missing.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  // DeleteFile is for files; a folder is refused with access denied, not reported as missing.
  EXPECT_FALSE(win::DeleteFileA("C:\\WINNT"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
  Make("C:\\b.txt", "bbb");
  // A plain move never replaces an existing target.
  EXPECT_FALSE(win::MoveFileA("C:\\a.txt", "C:\\b.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
  // Without regard to case the target name already exists, but it is the source itself, so this
  // must not fail as the move above did.
  EXPECT_TRUE(win::MoveFileA("C:\\a.txt", "C:\\A.TXT"));  // a change of case only
  EXPECT_TRUE(win::MoveFileA("C:\\A.TXT", "C:\\WINNT\\a.txt"));
  EXPECT_EQ(Read("C:\\WINNT\\a.txt"), "aaa");
  EXPECT_FALSE(win::MoveFileA("C:\\missing", "C:\\x"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  // Folders move with their contents, but not into themselves.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\dir", nullptr));
  Make("C:\\dir\\inner.txt", "in");
  // The attribute is set so that the check after the folder's move can show that it travelled with
  // a file inside.
  ASSERT_TRUE(win::SetFileAttributesA("C:\\dir\\inner.txt", win::FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(win::MoveFileA("C:\\dir", "C:\\dir\\sub"));
  EXPECT_TRUE(win::MoveFileA("C:\\dir", "C:\\moved"));
  EXPECT_EQ(win::GetFileAttributesA("C:\\moved\\inner.txt"), win::FILE_ATTRIBUTE_HIDDEN);
  // Copies carry the contents, attributes and last-write time.
  ASSERT_TRUE(win::CopyFileA("C:\\moved\\inner.txt", "C:\\copy.txt", win::TRUE));
  EXPECT_EQ(Read("C:\\copy.txt"), "in");
  EXPECT_EQ(win::GetFileAttributesA("C:\\copy.txt"), win::FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(win::CopyFileA("C:\\b.txt", "C:\\copy.txt", win::TRUE));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_EXISTS);
  EXPECT_TRUE(win::SetFileAttributesA("C:\\copy.txt", win::FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(win::CopyFileA("C:\\b.txt", "C:\\copy.txt", win::FALSE));
  EXPECT_EQ(Read("C:\\copy.txt"), "bbb");
}

TEST_F(FilesTest, Directories) {
  // Names are compared without regard to case, so "new" collides with "New".
  EXPECT_TRUE(win::CreateDirectoryA("C:\\New", nullptr));
  EXPECT_FALSE(win::CreateDirectoryA("C:\\new", nullptr));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(win::CreateDirectoryA("C:\\a\\b", nullptr));
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
  Make("C:\\New\\f.txt", "x");
  EXPECT_FALSE(win::RemoveDirectoryA("C:\\New"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(win::RemoveDirectoryA("C:\\New\\f.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_DIRECTORY);
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\New"));
  // Empties the folder first, so that being the current directory is the only reason left for the
  // refusal.
  EXPECT_TRUE(win::DeleteFileA("C:\\New\\f.txt"));
  EXPECT_FALSE(win::RemoveDirectoryA("C:\\New"));  // the current directory is in use
  EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
  EXPECT_TRUE(win::RemoveDirectoryA("C:\\New"));
  EXPECT_FALSE(win::RemoveDirectoryA("C:\\New"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(win::RemoveDirectoryA("C:\\"));
}

// Uses no fixture, because the machine needs drives of its own kinds. The temporary folders are
// declared before the machine and so are removed after it.
TEST(FilesOnMedia, CdRomAndWriteProtectedDrivesRefuseWriting) {
  testsupport::TempFolder cd, floppy;
  {
    // Written through the host, since the CD-ROM drive refuses every write made through the
    // emulation.
    std::FILE* f = std::fopen((cd.Path() + "/SETUP.1").c_str(), "w");
    std::fputs("data", f);
    std::fclose(f);
  }
  win::MachineOptions options;
  options.drives.push_back(win::ParseDriveOption("E:cdrom:" + cd.Path() + ":PRODUCT"));
  win::Drive a = win::ParseDriveOption("A:removable:" + floppy.Path());
  a.writeProtected = true;
  options.drives.push_back(a);
  testsupport::TempMachine machine(options);
  // The drive itself makes the file read-only; nothing set that attribute on the host file.
  EXPECT_EQ(win::GetFileAttributesA("E:\\SETUP.1"),
            win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_ARCHIVE);
  HANDLE h = win::CreateFileA("E:\\SETUP.1", win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                              win::OPEN_EXISTING, 0, 0);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  win::CloseHandle(h);
  // The calls run while the array is being filled, and the loop only reports their results.
  struct {
    const char* what;
    bool ok;
  } attempts[] = {
      {"write", win::CreateFileA("E:\\SETUP.1", win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING,
                                 0, 0) != INVALID_HANDLE_VALUE},
      {"create", win::CreateFileA("E:\\new.txt", win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW, 0,
                                  0) != INVALID_HANDLE_VALUE},
      {"delete", win::DeleteFileA("E:\\SETUP.1") != 0},
      {"mkdir", win::CreateDirectoryA("E:\\dir", nullptr) != 0},
      {"attributes", win::SetFileAttributesA("E:\\SETUP.1", 0) != 0},
  };
  for (const auto& attempt : attempts)
    EXPECT_FALSE(attempt.ok) << attempt.what;
  // The two kinds of drive refuse with different errors: write protect for the floppy, access
  // denied for the CD-ROM.
  EXPECT_FALSE(win::CreateDirectoryA("A:\\dir", nullptr));
  EXPECT_EQ(win::GetLastError(), win::ERROR_WRITE_PROTECT);
  EXPECT_FALSE(win::CreateDirectoryA("E:\\dir", nullptr));
  EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
}

// A fault names a call, which use of it fails, and the error. It fires once: the second write
// fails and the third works, so "a" and "c" reach the file side by side.
TEST_F(FilesTest, InjectedFaultsFailTheChosenCall) {
  win::InjectFault(win::FaultPoint::WriteFile, 2, win::ERROR_DISK_FULL);
  HANDLE h = Open("C:\\f.txt", win::GENERIC_WRITE, 0, win::CREATE_NEW);
  DWORD n = 0;
  EXPECT_TRUE(win::WriteFile(h, "a", 1, &n, nullptr));
  // Clears the error of earlier calls, so ERROR_DISK_FULL must come from the write below. The
  // count still holds 1 from the first write, so 0 shows that the failing call set it.
  win::SetLastError(0);
  EXPECT_FALSE(win::WriteFile(h, "b", 1, &n, nullptr));
  EXPECT_EQ(win::GetLastError(), win::ERROR_DISK_FULL);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(win::WriteFile(h, "c", 1, &n, nullptr));
  win::CloseHandle(h);
  EXPECT_EQ(Read("C:\\f.txt"), "ac");
  // The text form is call:use:error, separated by commas; 32 is a sharing violation and 5 access
  // denied. The file is not held by anyone, so the error can only be the injected one.
  win::InjectFaults("DeleteFile:1:32,CreateDirectory:1:5");
  EXPECT_FALSE(win::DeleteFileA("C:\\f.txt"));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(win::CreateDirectoryA("C:\\d", nullptr));
  EXPECT_TRUE(win::CreateDirectoryA("C:\\d", nullptr));
  // Cleared before it can fire, so the move works.
  win::InjectFault(win::FaultPoint::MoveFile, 1, win::ERROR_ACCESS_DENIED);
  win::ClearFaults();
  EXPECT_TRUE(win::MoveFileA("C:\\f.txt", "C:\\g.txt"));
  // Uses are counted from 1, so 0 is rejected, and so is a name that is no fault point.
  EXPECT_THROW(win::InjectFaults("WriteFile:0:5"), std::runtime_error);
  EXPECT_THROW(win::InjectFaults("Nothing:1:5"), std::runtime_error);
}

}  // namespace
