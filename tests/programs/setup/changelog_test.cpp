// setup --log: the change events a record stands for, the record's own change first.
#include "programs/setup/changelog.h"

#include <gtest/gtest.h>

namespace {

TEST(ChangeLog, RecordsAreDescribedByTheirKindAndFlags) {
  struct Case {
    TUndoKind kind;
    std::uint32_t param;
    std::vector<std::string> strings;
    std::vector<std::string> changes;  // "what action" of each event
  };
  const Case cases[] = {
      {ukRemoveFile, 0, {"C:\\App\\a.txt", "", "", ""}, {"file created"}},
      {ukRemoveFile, ffExisted, {"C:\\App\\a.txt", "", "", ""}, {"file replaced"}},
      {ukRemoveFile,
       ffShared | ffCountedExisting,
       {"C:\\App\\s.dll", "C:\\App\\qz-00001.tmp", "", ""},
       {"file restart", "shared counted"}},
      {ukRemoveIniFileIfEmpty, 0, {"C:\\App\\app.ini"}, {"ini-file created"}},
      {static_cast<TUndoKind>(kLastUndoKind + 1), 0, {"x"}, {"record logged"}},
  };
  for (const Case& c : cases) {
    TUndoChanges log;
    log.AddChange(c.kind, c.strings, c.param);
    std::vector<std::string> changes;
    for (const auto& e : DescribeChange(log.Records().back(), 0)) {
      EXPECT_EQ(e["path"], c.strings[0]);
      changes.push_back(e["what"].get<std::string>() + " " + e["action"].get<std::string>());
    }
    EXPECT_EQ(changes, c.changes) << int(c.kind);
  }
  EXPECT_EQ(DescribeChange(TUndoRecord{0, ukRemoveIniFileIfEmpty, 0, std::string("a\0", 2)}, 3)
                .front()["kind"],
            "ukRemoveIniFileIfEmpty");
}

}  // namespace
