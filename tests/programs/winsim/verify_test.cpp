// winsim verify's pure parts: the check points it picks, what it counts as a difference
// between two snapshots, and the entry it names for what was left.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "programs/winsim/verify_command.h"
#include "programs/winsim/verify_snapshot.h"
#include "programs/winsim/verify_trace.h"

namespace {

TEST(VerifyCheckPoints, SpreadEvenlyDistinctAndSeeded) {
  // The cases run from a single point to almost every one (12 of 13), where drawing points without
  // repeats is hardest.
  const struct {
    long long total, count;
  } cases[] = {{13, 1}, {13, 4}, {13, 12}, {25, 5}, {100, 7}, {2, 1}};
  for (const auto& c : cases) {
    const auto points = PickCheckPoints(c.total, c.count, 1);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.count)) << c.total << " " << c.count;
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
    EXPECT_EQ(std::set<long long>(points.begin(), points.end()).size(), points.size());
    // With total 13 and count 4 the bounds are 1 to 4, 4 to 7, 7 to 10 and 10 to 14. Neighbouring
    // stretches share an end value, which is why distinctness is checked on its own above.
    for (std::size_t i = 0; i < points.size(); ++i) {
      // One point in each stretch of total / count points.
      EXPECT_GE(points[i], 1 + static_cast<long long>(i) * c.total / c.count);
      EXPECT_LE(points[i], (static_cast<long long>(i) + 1) * c.total / c.count + 1);
      // The upper bound of the last stretch is total + 1, 14 in the example, so the real limit
      // needs this check.
      EXPECT_LE(points[i], c.total);
    }
    EXPECT_EQ(points, PickCheckPoints(c.total, c.count, 1)) << "the same seed, the same points";
  }
  // Two seeds may give the same points by chance, so it is enough that one of the seeds 2 to 9
  // differs from seed 1.
  bool differs = false;
  for (unsigned seed = 2; seed < 10; ++seed)
    differs = differs || PickCheckPoints(100, 7, seed) != PickCheckPoints(100, 7, 1);
  EXPECT_TRUE(differs) << "the seed moves the points";
}

// A count of 0 asks for every point, and a count above the total is cut down to it. With a total
// of 0 there is nothing to pick, whatever the count.
TEST(VerifyCheckPoints, AllWhenAskedForAllOrMore) {
  const std::vector<long long> all = {1, 2, 3, 4, 5};
  EXPECT_EQ(PickCheckPoints(5, 0, 1), all);
  EXPECT_EQ(PickCheckPoints(5, 5, 1), all);
  EXPECT_EQ(PickCheckPoints(5, 9, 1), all);
  EXPECT_TRUE(PickCheckPoints(0, 3, 1).empty());
}

// A file line holds the path, attributes, size, time and a mark of the contents; a directory line
// ends after the attributes. The path "a b.txt" has a blank in it, so a line can't simply be split
// at the first blank.
const char kBefore[] =
    "# machine nt4\n"
    "# files\n"
    "C:\\Program Files\\ D----\n"
    "C:\\WINNT\\WIN.INI ----A 92 1996-07-29 00:00:00.0000000 aaaa\n"
    "C:\\WINNT\\a b.txt ----A 1 1996-07-29 00:00:00.0000000 bbbb\n"
    "C:\\WINNT\\gone.txt ----A 1 1996-07-29 00:00:00.0000000 cccc\n"
    "# registry\n"
    "[HKEY_CURRENT_USER\\Software]\n"
    "[HKEY_CURRENT_USER\\Software\\Old]\n"
    "# state\n";

// What is left or changed comes first, in the order of the later snapshot, and what was removed
// comes last, so gone.txt follows the registry value although it is a file. WIN.INI must not
// appear at all. The value name holds " = " itself, so the name has to end at its closing quote
// and not at the first equals sign.
TEST(VerifySnapshots, DifferencesByItem) {
  const std::string after =
      "# machine nt4\n"
      "# files\n"
      "C:\\Program Files\\ D----\n"
      "C:\\Program Files\\App\\ D----\n"
      // Written again with the same bytes: only the time is new.
      "C:\\WINNT\\WIN.INI ----A 92 2026-12-19 17:00:00.1234567 aaaa\n"
      "C:\\WINNT\\a b.txt ----A 2 1996-07-29 00:00:00.0000000 dddd\n"
      "# registry\n"
      "[HKEY_CURRENT_USER\\Software]\n"
      "  \"名 = x\" = sz \"1\"\n"
      "[HKEY_CURRENT_USER\\Software\\Old]\n"
      "# state\n";
  const auto d = CompareSnapshots(kBefore, after);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& x : d)
    got.push_back({x.Item, x.Change});
  const std::vector<std::pair<std::string, std::string>> want = {
      {"C:\\Program Files\\App\\", "left"},
      {"C:\\WINNT\\a b.txt", "changed"},
      {"[HKEY_CURRENT_USER\\Software] \"名 = x\"", "left"},
      {"C:\\WINNT\\gone.txt", "removed"},
  };
  EXPECT_EQ(got, want);
  EXPECT_TRUE(CompareSnapshots(kBefore, kBefore).empty());
}

// Entries are indented by two blanks under their section's heading; the line indented by four
// continues the entry before it. Entries are numbered from 0 in each section, so 共享.dll is files
// #1.
const char kDump[] =
    "setup data x (1 bytes), as Windows NT 4.0 reads it\n"
    "header\n"
    "  ProductName           \"x\"\n"
    "dirs (1)\n"
    "  DirName=\"{app}\\数据\"  Flags=dxKeepAtUninstall\n"
    "files (2)\n"
    "  DestName=\"{app}\\甲.txt\"  UncompressedSize=3\n"
    "    FirstSlice=1  LastSlice=1  StartOffset=12  [unpacks ok]\n"
    "  DestName=\"{sys}\\共享.dll\"  Flags=fxKeepAtUninstall\n"
    "ini (1)\n"
    "  Section=\"设置\"  Key=\"k\"  Value=\"v\"  Flags=nxWriteValue\n"
    "registry (2)\n"
    "  SubKey=\"Software\\小工具\"  RootKey=HKEY_LOCAL_MACHINE  Flags=gxRemoveKeyLater\n"
    "  SubKey=\".xg\"  ValueName=\"\"  ValueData=\"X\"  RootKey=HKEY_CLASSES_ROOT  "
    "ValueType=rdText\n"
    "run (1)\n"
    "  FileName=\"{app}\\写.sh\"  WorkingDir=\"{app}\"\n";

TEST(VerifyTrace, DumpFieldsAreReadAsWritten) {
  // Three awkward lines: escaped quotes inside a value, a quote that is never closed, and a name
  // with nothing behind its equals sign. Each must still give an entry.
  const auto entries = ParseDumpEntries(
      "files (3)\n"
      "  DestName=\"{app}\\a \\\"b\\\".txt\"  Flags=fxA,fxB\n"
      "  Source=\"unclosed  x-Key=1\n"
      "  Text=  Last=end Empty=\"\"\n");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Section, "files");
  EXPECT_EQ(entries[0].Fields.at("DestName"), "{app}\\a \\\"b\\\".txt");  // escapes kept
  EXPECT_EQ(entries[0].Fields.at("Flags"), "fxA,fxB");
  // An unclosed quote is a value up to the next blank; a name starts after a non-name char.
  EXPECT_EQ(entries[1].Fields.at("Source"), "\"unclosed");
  EXPECT_EQ(entries[1].Fields.at("Key"), "1");
  EXPECT_EQ(entries[2].Fields.count("Text"), 0u);  // nothing after "=" is no field
  EXPECT_EQ(entries[2].Fields.at("Last"), "end");
  EXPECT_EQ(entries[2].Fields.at("Empty"), "");
  // The index counts from 0, so the third entry has 2.
  EXPECT_EQ(entries[2].Index, 2);
}

// A leftover is traced by its path or key to the entry that makes it, or to the nearest
// explanation. The HKEY_CLASSES_ROOT key and the one under SOFTWARE\\Classes are the same place in
// the registry and must both lead to registry #1.
TEST(VerifyTrace, LeftoversNameTheirEntries) {
  const auto entries = ParseDumpEntries(kDump);
  // These two paths are matched without regard to case, as UNINS000.EXE shows, and they also
  // account for the directory that holds them.
  const std::vector<std::string> own = {"C:\\Program Files\\App\\unins000.exe",
                                        "C:\\Program Files\\App\\unins000.dat"};
  // An empty exception means that nothing excuses the leftover. The two KeepAtUninstall flags give
  // a reason, while gxRemoveKeyLater on registry #0 gives none.
  const struct {
    const char* item;
    const char* entry;  // the start of the entry's name
    const char* exception;
  } cases[] = {
      {"C:\\Program Files\\App\\甲.txt", "files #0: DestName=\"{app}\\甲.txt\"", ""},
      {"C:\\WINNT\\system32\\共享.dll", "files #1", "kept at uninstall (fxKeepAtUninstall)"},
      {"C:\\Program Files\\App\\数据\\", "dirs #0", "kept at uninstall (dxKeepAtUninstall)"},
      {"C:\\WINNT\\WIN.INI", "ini #0", ""},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\小工具]", "registry #0", ""},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.xg] \"\"", "registry #1", ""},
      {"[HKEY_CLASSES_ROOT\\.xg]", "registry #1", ""},
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE]", "a key on the way to registry #0", ""},
      {"C:\\Program Files\\App\\UNINS000.EXE", "the uninstaller's own file",
       "the uninstaller's own file"},
      {"C:\\Program Files\\App\\", "holds the uninstaller's own files",
       "the uninstaller's own files"},
      {"C:\\Program Files\\App\\made.txt",
       "no file entry makes it: written by a program the "
       "package runs? run #0: FileName=\"{app}\\写.sh\"",
       ""},
      {"[HKEY_CURRENT_USER\\Software\\Other]", "no registry entry", ""},
  };
  for (const auto& c : cases) {
    const TTrace t = TraceLeftover(c.item, entries, own);
    // rfind from position 0 is a test for a prefix, so a case may give just the section and
    // number. The exception below is compared as a whole.
    EXPECT_EQ(t.Entry.rfind(c.entry, 0), 0u) << c.item << " -> " << t.Entry;
    EXPECT_EQ(t.Exception, c.exception) << c.item;
  }
}

}  // namespace
