// The undo log and its uninstall log file, byte for byte, and loading (also damaged files).
#include "undo/undolog.h"

#include <gtest/gtest.h>

#include "common/exception.h"
#include "platform/kernel32/faults.h"
#include "testsupport/machine_fixture.h"
#include "undo/stringlist.h"

namespace {

using testsupport::MachineTest;

// Checks that an undo log is written in one exact file layout and that loading takes back
// precisely that layout. Records are added to a TUndoChanges, saved on the machine of the fixture,
// and the raw bytes are compared with ones the tests build by hand. Header supplies the 340
// expected leading bytes and Uint picks single numbers out of a file. Later tests make single
// writes fail, or damage a good file, to pin down what remains on disk and in memory afterwards.
const char* const kLog = "C:\\unins000.dat";

// Reads a little-endian number by starting at its highest byte: D9 FD with width 2 becomes 0xFD,
// then 0xFDD9, which is 64985. Because of at(), a file that is too short throws instead of giving
// a wrong number.
std::uint32_t Uint(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

// The header the file must start with.
std::string Header(std::uint32_t count, const std::string& name, const std::string& dir,
                   bool admin) {
  // Zeros everywhere first, so unused field space and the bytes after the admin flag are compared
  // as zeros too.
  std::string h(340, '\0');
  h.replace(0, 8, std::string("z111o32\x1A", 8));
  for (int i = 0; i < 4; ++i)
    h[8 + i] = static_cast<char>(count >> (8 * i));
  // The name has a length byte at 12 and 63 bytes from 13 to 75. The directory has no length byte;
  // its field runs from 76 to 335, so 259 characters still leave a closing zero.
  h[12] = static_cast<char>(name.size());
  h.replace(13, name.size(), name);
  h.replace(76, dir.size(), dir);
  h[336] = admin ? 1 : 0;
  return h;
}

// GoogleTest builds a new fixture for each test, so log_ starts out empty every time.
class UndoLogTest : public MachineTest {
 protected:
  std::string Saved() {
    log_.SaveToFile(kLog);
    return machine_.ReadHostFile(kLog);
  }
  TUndoChanges log_;
};

TEST(SimpleStringList, GrowsByEightAndComparesExactly) {
  TSimpleStringList list;
  list.Add("a");
  EXPECT_EQ(list.Capacity(), 8u);
  // Uniqueness is case-sensitive: "A" is added beside "a", while the second "a" is dropped, which
  // leaves two entries.
  list.AddUnique("A");
  list.AddUnique("a");
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[1], "A");
  // Seven more make nine entries, one beyond the first block of eight, so the capacity steps to
  // 16.
  for (int i = 0; i < 7; ++i)
    list.Add("x");
  EXPECT_EQ(list.Count(), 9u);
  EXPECT_EQ(list.Capacity(), 16u);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Capacity(), 0u);
}

TEST(UndoRecord, StringsAreFoundByStepping) {
  TUndoChanges log;
  // Each string is stored with a closing zero, so the length is 4+1 + 0+1 + 4+1 = 11.
  log.AddChange(ukRemoveFile, {"C:\\a", "", "font"}, ffFont);
  log.AddChange(ukRemovePath, {}, 0);
  // One empty string still takes its closing zero, length 1, whereas a record with no strings at
  // all has length 0.
  log.AddChange(ukRemovePath, {""}, 0);
  const TUndoRecord& r = log.Records().front();
  EXPECT_EQ(r.String(0), "C:\\a");
  EXPECT_EQ(r.String(1), "");
  EXPECT_EQ(r.String(2), "font");
  // An index behind the last string gives an empty string, the same result as a stored empty one.
  EXPECT_EQ(r.String(3), "");
  EXPECT_EQ(r.DataLength, 11u);
  EXPECT_EQ(std::next(log.Records().begin())->DataLength, 0u);
  EXPECT_EQ(log.Records().back().DataLength, 1u);
  log.Clear();
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(UndoLogTest, EmptyLogIsTheHeaderAlone) {
  log_.AppName = "Demo";
  log_.AdminInstall = true;
  EXPECT_EQ(Saved(), Header(0, "Demo", "", true));
}

TEST_F(UndoLogTest, NameAndDirectoryAreCutToTheirFields) {
  // Each row lies at or just past a limit: 63 name bytes fit and 64 lose one, 259 directory bytes
  // fit and 260 lose one.
  const struct {
    std::size_t nameLength, dirLength, storedName, storedDir;
  } cases[] = {{63, 0, 63, 0}, {64, 259, 63, 259}, {200, 260, 63, 259}, {0, 300, 0, 259}};
  for (const auto& c : cases) {
    log_.AppName = std::string(c.nameLength, 'n');
    log_.AppDir = std::string(c.dirLength, 'd');
    // The same log_ is saved to the same path for each row, so the exact match also shows that
    // nothing of a longer earlier value stays in the file.
    EXPECT_EQ(Saved(),
              Header(0, std::string(c.storedName, 'n'), std::string(c.storedDir, 'd'), false))
        << c.nameLength << " " << c.dirLength;
  }
}

TEST_F(UndoLogTest, RecordsFollowOldestFirstWithZeroLinks) {
  log_.AddChange(ukRemoveRegKey, {"Software\\X"}, 0x80000002u);
  log_.AddChange(ukRemoveFile, {"C:\\a.dll", "", "", ""}, ffShared | ffRegServer);
  log_.AddChange(ukRemovePath, {}, pfIsDir);
  const std::string file = Saved();
  std::string records;
  // A record is 8 zero link bytes, a 4-byte parameter, a kind byte and a 2-byte data length, then
  // the data. Here that is 0x80000002, kind 6 and 11, for ten characters and their zero. The
  // explicit lengths are needed because a plain literal would end at its first zero byte.
  records += std::string(8, '\0') + std::string("\x02\x00\x00\x80\x06\x0B\x00", 7) +
             std::string("Software\\X\0", 11);
  records += std::string(8, '\0') + std::string("\x18\x00\x00\x00\x02\x0C\x00", 7) +
             std::string("C:\\a.dll\0\0\0\0", 12);
  records += std::string(8, '\0') + std::string("\x02\x00\x00\x00\x01\x00\x00", 7);
  EXPECT_EQ(file, Header(3, "", "", false) + records);
}

TEST_F(UndoLogTest, LongRecordIsCappedInTheFileButWholeInMemory) {
  const std::string big(70000, 'x');
  log_.AddChange(ukRemoveFile, {big}, 0);
  // The data is 70001 bytes with its closing zero. DataLength already holds the capped value, but
  // String still returns the whole text, so the two must not be assumed to agree.
  EXPECT_EQ(log_.Records().back().DataLength, kMaxUndoDataLength);
  EXPECT_EQ(log_.Records().back().String(0), big);
  const std::string file = Saved();
  ASSERT_EQ(file.size(), 340u + 15u + 64985u);
  EXPECT_EQ(Uint(file, 8, 4), 1u);
  // The length field sits 13 bytes into the record, after 8 link, 4 parameter and 1 kind bytes.
  // The data follows at 340 + 15 = 355, and the cut leaves it without a closing zero.
  EXPECT_EQ(Uint(file, 340 + 13, 2), 64985u);
  EXPECT_EQ(file.substr(355), std::string(64985, 'x'));
}

TEST_F(UndoLogTest, FailedSaveRaisesTheStepsErrorAndLeavesAZeroHeader) {
  log_.AppName = "Demo";
  log_.AddChange(ukRemovePath, {"C:\\App"}, pfIsDir);
  log_.AddChange(ukRemovePath, {"C:\\App\\sub"}, pfIsDir);
  // The writes are the placeholder header, the buffered records, the finished header.
  for (int failingWrite : {2, 3}) {
    SCOPED_TRACE(failingWrite);
    // Failing write 2 loses the records and failing write 3 loses only the finished header. In
    // both cases the placeholder of zeros stays in front, and loading refuses such a file.
    win::InjectFault(win::FaultPoint::WriteFile, failingWrite, win::ERROR_DISK_FULL);
    try {
      log_.SaveToFile(kLog);
      FAIL() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, win::ERROR_DISK_FULL);
    }
    // The fault must be gone before the next round and before the save below, which expects a
    // different error.
    win::ClearFaults();
    const std::string file = machine_.ReadHostFile(kLog);
    ASSERT_GE(file.size(), 340u);
    EXPECT_EQ(file.substr(0, 340), std::string(340, '\0'));
    EXPECT_EQ(log_.Count(), 2u);  // saving leaves the chain alone
  }

  try {
    log_.SaveToFile("C:\\no such folder\\unins000.dat");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, win::ERROR_PATH_NOT_FOUND);
  }
}

TEST_F(UndoLogTest, LoadingGivesBackWhatWasSaved) {
  log_.AppName = "产品";
  log_.AppDir = "C:\\Program Files\\App";
  log_.AdminInstall = true;
  log_.AddChange(ukRunProgram, {"C:\\x.exe", "/u", ""}, rfNoWait);
  log_.AddChange(ukRemoveFile, {std::string(70000, 'y')}, ffExisted);
  // A kind outside the known values has to survive the round trip unchanged rather than be
  // refused.
  log_.AddChange(static_cast<TUndoKind>(200), {"z"}, 7);
  log_.SaveToFile(kLog);

  TUndoChanges loaded;
  loaded.LoadFromFile(kLog);
  EXPECT_EQ(loaded.AppName, log_.AppName);
  EXPECT_EQ(loaded.AppDir, log_.AppDir);
  EXPECT_TRUE(loaded.AdminInstall);
  ASSERT_EQ(loaded.Count(), 3u);
  auto a = log_.Records().begin();
  for (const TUndoRecord& r : loaded.Records()) {
    EXPECT_EQ(r.Kind, a->Kind);
    EXPECT_EQ(r.Param, a->Param);
    EXPECT_EQ(r.DataLength, a->DataLength);
    // The loaded record holds only the 64985 bytes that reached the file, while the original still
    // holds all 70001, so the original is cut before comparing.
    EXPECT_EQ(r.Data, a->Data.substr(0, a->DataLength));
    ++a;
  }
  // Saving the loaded log must give identical bytes, which shows that a record already cut is not
  // cut or altered again.
  loaded.SaveToFile("C:\\again.dat");
  EXPECT_EQ(machine_.ReadHostFile("C:\\again.dat"), machine_.ReadHostFile(kLog));
}

TEST_F(UndoLogTest, DamagedLogsAreRejectedAndChangeNothing) {
  log_.AppName = "Demo";
  log_.AddChange(ukRemovePath, {"C:\\App"}, pfIsDir);
  log_.AddChange(ukRemoveRegKey, {"Software\\X"}, 0x80000001u);
  const std::string good = Saved();
  // Every row changes one thing in a file that is otherwise valid. The count row claims 5 records
  // where 2 exist, and the name row stores 0x40, which is 64 and one above the limit.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"bad ID", "z111o33\x1A" + good.substr(8)},
      {"zeroed header", std::string(340, '\0') + good.substr(340)},
      {"truncated header", good.substr(0, 200)},
      {"count too high", good.substr(0, 8) + std::string("\x05\0\0\0", 4) + good.substr(12)},
      {"length past the end", good.substr(0, good.size() - 1)},
      {"bytes after the last record", good + "junk"},
      {"name length beyond 63", good.substr(0, 12) + "\x40" + good.substr(13)},
  };
  for (const auto& c : cases) {
    machine_.WriteHostFile("C:\\bad.dat", c.bytes);
    // The target already has a name and a record, so a load that replaced either before finding
    // the damage would show up below.
    TUndoChanges target;
    target.AppName = "Kept";
    target.AddChange(ukRemovePath, {"C:\\Kept"}, 0);
    EXPECT_THROW(target.LoadFromFile("C:\\bad.dat"), Exception) << c.name;
    EXPECT_EQ(target.AppName, "Kept") << c.name;
    ASSERT_EQ(target.Count(), 1u) << c.name;
    EXPECT_EQ(target.Records().front().String(0), "C:\\Kept") << c.name;
  }
  TUndoChanges target;
  EXPECT_THROW(target.LoadFromFile("C:\\missing.dat"), EInOutError);
}

}  // namespace
