// The change events of setup --log: the changes a record stands for, with their fields.
#include "programs/setup/changelog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "undo/undokind.h"

namespace {

// A record of the strings, written here in UTF-8 and kept in code page 936 as the log does.
TUndoRecord Record(TUndoKind kind, std::uint32_t param, const std::vector<std::string>& strings) {
  // The parameter goes in as given. Its meaning depends on the kind: file flags for ukRemoveFile,
  // a root key for the registry kinds.
  TUndoRecord r;
  r.Kind = kind;
  r.Param = param;
  // A zero byte follows each string, the last one too, so an empty string keeps its place: {file,
  // ""} is stored as the path and two zero bytes.
  for (const std::string& s : strings)
    r.Data += win::Utf8ToAnsi(s) + '\0';
  return r;
}

// "what action" of each event, in order.
std::vector<std::string> Changes(const TUndoRecord& r) {
  std::vector<std::string> out;
  // 7 is an arbitrary record number; each event must carry it back, however many events the record
  // gives.
  for (const auto& e : DescribeChange(r, 7)) {
    EXPECT_EQ(e["event"], "change");
    EXPECT_EQ(e["record"], 7);
    out.push_back(e["what"].get<std::string>() + " " + e["action"].get<std::string>());
  }
  return out;
}

// Flags can change an event or add more after it. ffExisted turns "created" into "replaced", and
// with a second string as well into "restart" alone, while ffShared | ffRegServer adds two events
// behind the file's own. The expected lists are compared in order.
TEST(ChangeLog, EachRecordAndWhatItsFlagsAdd) {
  const std::string file = "C:\\App\\a.dll";
  const struct {
    // The kind 42 near the end is cast from a number, to show that a kind without a description of
    // its own still gives one event, "record logged", rather than none.
    TUndoRecord record;
    std::vector<std::string> changes;
  } cases[] = {
      {Record(ukRemoveFile, 0, {file, ""}), {"file created"}},
      {Record(ukRemoveFile, ffExisted, {file, ""}), {"file replaced"}},
      {Record(ukRemoveFile, ffExisted, {file, "C:\\App\\qz-AB12C.tmp"}), {"file restart"}},
      {Record(ukRemoveFile, ffShared | ffRegServer, {file, ""}),
       {"file created", "shared counted", "self-registration registered"}},
      {Record(ukRemoveFile, ffFont, {file, "", "宋体 (TrueType)", "simsun.ttf"}),
       {"file created", "font registered"}},
      {Record(ukRemoveFile, ffNotifyShell, {"C:\\程序\\甲.lnk", ""}), {"icon created"}},
      {Record(ukReleaseSharedFile, 0, {file}), {"shared counted"}},
      {Record(ukRemovePath, pfIsDir, {"C:\\App"}), {"folder created"}},
      {Record(ukRemovePath, pfDeleteFiles, {"C:\\App\\*.bak"}), {"uninstall-delete at-uninstall"}},
      {Record(ukRunProgram, 0, {"C:\\App\\a.exe", "/u", "C:\\App"}),
       {"uninstall-run at-uninstall"}},
      {Record(ukRemoveProgmanEntry, 0, {"组", ""}), {"group created"}},
      {Record(ukRemoveProgmanEntry, 0, {"组", "甲"}), {"icon created"}},
      {Record(ukRemoveIniKey, 0, {"", "节", "键"}), {"ini written"}},
      {Record(ukRemoveIniSection, 0, {"C:\\a.ini", "节"}), {"ini-section written"}},
      {Record(ukRemoveIniFileIfEmpty, 0, {"C:\\a.ini"}), {"ini-file created"}},
      {Record(ukRemoveRegKey, 0x80000002u,
              {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\甲_qz1"}),
       {"listing created"}},
      {Record(ukRemoveRegKeyIfEmpty, 0x80000001u, {"Software\\甲"}), {"regkey created"}},
      {Record(ukRemoveRegValue, 0x80000002u, {"Software\\甲", "值"}), {"regvalue written"}},
      {Record(static_cast<TUndoKind>(42), 0, {"x"}), {"record logged"}},
  };
  // The first string names the failing case. It is turned back into UTF-8 because the record holds
  // code page 936 bytes.
  for (const auto& c : cases)
    EXPECT_EQ(Changes(c.record), c.changes) << win::AnsiToUtf8(c.record.String(0));
}

TEST(ChangeLog, FieldsOfTheKinds) {
  const auto font = DescribeChange(
      Record(ukRemoveFile, ffFont, {"C:\\WINNT\\Fonts\\s.ttf", "", "宋体 (TrueType)", "s.ttf"}), 0);
  // This must be an ASSERT, since the lines below index both events.
  ASSERT_EQ(font.size(), 2u);
  EXPECT_EQ(font[0]["kind"], "ukRemoveFile");
  EXPECT_EQ(font[0]["path"], "C:\\WINNT\\Fonts\\s.ttf");
  EXPECT_EQ(font[1]["name"], "宋体 (TrueType)");  // code page 936 in, UTF-8 out
  EXPECT_EQ(font[1]["file"], "s.ttf");

  const auto value = DescribeChange(Record(ukEmptyRegValue, 0x80000000u, {".x", "值"}), 0);
  ASSERT_EQ(value.size(), 1u);
  // Comparing the whole text also fixes the order of the fields and that Chinese names are written
  // unescaped. The root "HKCR" comes from the parameter 0x80000000.
  EXPECT_EQ(value[0].dump(), R"({"event":"change","record":0,"kind":"ukEmptyRegValue",)"
                             R"("what":"regvalue","path":".x","root":"HKCR","name":"值",)"
                             R"("action":"written"})");
}

}  // namespace
