// The installation journal's file (entries read back whole, a torn or damaged tail ends the
// readable part) and the installation lock (one holder, dropped with it; pending means a
// journal nobody holds the lock for).
#include "platform/machine/installjournal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <ctime>
#include <fstream>
#include <memory>

#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/machine/installlock.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::MachineTest;

class InstallJournalTest : public MachineTest {
 protected:
  // A journal of three entries, closed as a killed process leaves it; its size.
  std::size_t WriteThree() {
    win::InstallJournalWriter writer;
    writer.Begin("\xD6\xD0\xB6\xCF");  // code page 936
    EXPECT_TRUE(writer.Append('I', "first"));
    EXPECT_TRUE(writer.Append('R', std::string("se\0cond", 7)));
    EXPECT_TRUE(writer.Append('U', "3rd"));
    std::string content;
    host::ReadFile(win::InstallJournalPath(), content);
    return content.size();
  }
};

TEST_F(InstallJournalTest, EntriesAndHeaderReadBackAsWritten) {
  const std::time_t before = std::time(nullptr);
  WriteThree();
  win::JournalHeader header;
  std::vector<win::JournalEntry> entries;
  bool torn = true;
  ASSERT_TRUE(win::ReadInstallJournal(win::InstallJournalPath(), header, entries, torn));
  EXPECT_FALSE(torn);
  EXPECT_EQ(header.Product, "\xD6\xD0\xB6\xCF");
  EXPECT_EQ(header.Pid, host::ProcessId());
  EXPECT_GE(header.StartTime, before);
  EXPECT_LE(header.StartTime, std::time(nullptr));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Type, 'I');
  EXPECT_EQ(entries[0].Payload, "first");
  EXPECT_EQ(entries[1].Payload, std::string("se\0cond", 7));
  EXPECT_EQ(entries[2].Type, 'U');
}

// What a power loss can leave of the last entry: cut anywhere in it, zero-filled, or with a
// byte of it wrong. The entries before it stay readable.
TEST_F(InstallJournalTest, ATornOrDamagedTailEndsTheReadablePart) {
  const std::size_t lastEntry = 8 + 1 + 3;  // "3rd" with its frame and type
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"cut in the frame", [](std::string& c) { c.resize(c.size() - lastEntry + 3); }},
      {"cut in the payload", [](std::string& c) { c.resize(c.size() - 1); }},
      {"zero-filled",
       [](std::string& c) { c.replace(c.size() - lastEntry, lastEntry, lastEntry, '\0'); }},
      {"a byte wrong", [](std::string& c) { c.back() ^= 0x40; }},
      {"zeros after it", [](std::string& c) { c.append(4096, '\0'); }},
  };
  for (const Case& c : cases) {
    WriteThree();
    std::string content;
    host::ReadFile(win::InstallJournalPath(), content);
    c.damage(content);
    host::WriteFile(win::InstallJournalPath(), content);
    win::JournalHeader header;
    std::vector<win::JournalEntry> entries;
    bool torn = false;
    ASSERT_TRUE(win::ReadInstallJournal(win::InstallJournalPath(), header, entries, torn))
        << c.what;
    EXPECT_TRUE(torn) << c.what;
    const std::size_t whole = std::string(c.what) == "zeros after it" ? 3u : 2u;
    EXPECT_EQ(entries.size(), whole) << c.what;
  }
  // A journal whose header itself is gone is no journal to read (recover removes it).
  host::WriteFile(win::InstallJournalPath(), std::string(16, '\0'));
  win::JournalHeader header;
  std::vector<win::JournalEntry> entries;
  bool torn = false;
  EXPECT_FALSE(win::ReadInstallJournal(win::InstallJournalPath(), header, entries, torn));
}

TEST_F(InstallJournalTest, EndRemovesTheJournal) {
  win::InstallJournalWriter writer;
  writer.Begin("App");
  EXPECT_TRUE(host::Exists(win::InstallJournalPath()));
  writer.End();
  EXPECT_FALSE(host::Exists(win::InstallJournalPath()));
  EXPECT_FALSE(writer.Append('I', "after the end"));
}

TEST_F(InstallJournalTest, TheLockHasOneHolderAndPendingNeedsNoHolder) {
  EXPECT_FALSE(win::InstallationRunning());
  WriteThree();
  win::JournalHeader header;
  {
    auto first = std::make_unique<win::InstallLock>();
    ASSERT_TRUE(first->Held());
    EXPECT_FALSE(win::InstallLock().Held());  // a second open file: refused, not waiting
    EXPECT_TRUE(win::InstallationRunning());
    EXPECT_FALSE(win::InterruptedInstallPending(header));  // its installation runs
    EXPECT_TRUE(win::InstallJournalPresent(header));
  }
  EXPECT_FALSE(win::InstallationRunning());
  ASSERT_TRUE(win::InterruptedInstallPending(header));
  EXPECT_EQ(header.Product, "\xD6\xD0\xB6\xCF");
  EXPECT_TRUE(win::InstallLock().Held());
}

// The kernel drops the lock of a killed holder: the machine is free again at once.
TEST_F(InstallJournalTest, AKilledHolderLeavesNoLock) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    win::InstallLock lock;
    const char held = lock.Held() ? 'y' : 'n';
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    for (;;)
      ::pause();
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_TRUE(win::InstallationRunning());
  EXPECT_FALSE(win::InstallLock().Held());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_FALSE(win::InstallationRunning());
  EXPECT_TRUE(win::InstallLock().Held());
}

}  // namespace
