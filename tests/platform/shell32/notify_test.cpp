// Shell change events recorded one line each in the event log, intact with several writers,
// and left out of the snapshot.
#include "platform/shell32/notify.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/lasterror.h"
#include "platform/winsim/snapshot.h"
#include "testsupport/machine_fixture.h"

namespace {

class Notify : public testsupport::MachineTest {};

std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Notify, ShellChangesAreRecordedOneLineEach) {
  const std::string before = win::MachineSnapshot();
  const std::string chinese = "C:\\\xB3\xCC\xD0\xF2";  // "程序" in code page 936
  // The flags decide how the item pointers are read: narrow text, UTF-16 text, or a plain number
  // under SHCNF_DWORD. A null path is left out of the line, but a null number is written as 0x0.
  // Event and flag bits without a name follow the known ones in hex, as 0x40000000 does.
  const struct {
    win::LONG event;
    win::UINT flags;
    const void* item1;
    const void* item2;
    const char* line;
  } cases[] = {
      {win::SHCNE_MKDIR, win::SHCNF_PATHA, "C:\\Program Files\\App", nullptr,
       "SHCNE_MKDIR SHCNF_PATHA \"C:\\Program Files\\App\""},
      {win::SHCNE_UPDATEDIR, win::SHCNF_PATHA | win::SHCNF_FLUSH, chinese.c_str(), nullptr,
       "SHCNE_UPDATEDIR SHCNF_PATHA|SHCNF_FLUSH \"C:\\程序\""},
      {win::SHCNE_RENAMEITEM, win::SHCNF_PATHW, u"C:\\a", u"C:\\b",
       "SHCNE_RENAMEITEM SHCNF_PATHW \"C:\\a\" \"C:\\b\""},
      {win::SHCNE_ASSOCCHANGED, win::SHCNF_IDLIST, nullptr, nullptr,
       "SHCNE_ASSOCCHANGED SHCNF_IDLIST"},
      {win::SHCNE_CREATE | win::SHCNE_DELETE | 0x40000000, win::SHCNF_DWORD | 0x10000,
       reinterpret_cast<const void*>(7), nullptr,
       "SHCNE_CREATE|SHCNE_DELETE|0x40000000 SHCNF_DWORD|0x10000 0x7 0x0"},
  };
  std::string expected;
  for (const auto& c : cases) {
    win::SHChangeNotify(c.event, c.flags, c.item1, c.item2);
    expected += std::string(c.line) + "\n";
  }
  // One comparison of the whole log covers order, line ends and stray output, and shows the code
  // page 936 path written as UTF-8.
  EXPECT_EQ(ReadLog(win::ShellLogPath()), expected);
  EXPECT_EQ(win::MachineSnapshot(), before);
}

TEST_F(Notify, SeveralProcessesNeverMixTheirLines) {
  constexpr int kProcesses = 4, kLines = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // All lines of one process are identical and over 300 characters long, so a line mixed from
      // two writers would differ from every proper one.
      const std::string path = "C:\\process" + std::to_string(p) + std::string(300, 'x');
      for (int i = 0; i < kLines; ++i)
        win::SHChangeNotify(win::SHCNE_CREATE, win::SHCNF_PATHA, path.c_str(), nullptr);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children)
    ::waitpid(pid, nullptr, 0);
  // Read only after all the children have ended, when the log is complete.
  std::istringstream log(ReadLog(win::ShellLogPath()));
  std::map<std::string, int> counts;
  for (std::string line; std::getline(log, line);)
    ++counts[line];
  // A mixed line would add a fifth key, and a lost one would leave its count below 200.
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(kProcesses));
  for (const auto& [line, count] : counts)
    EXPECT_EQ(count, kLines) << line;
}

}  // namespace
