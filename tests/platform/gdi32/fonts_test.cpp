// Fonts: loading and unloading with load counts, font files told from other files, bare
// names through the Fonts folder, the table in the snapshot and its end at a restart.
#include "platform/gdi32/fonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/winsim/restart_reboot.h"
#include "platform/winsim/snapshot.h"
#include "testsupport/fontfiles.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/pe_builder.h"

namespace {

class Fonts : public testsupport::MachineTest {};

constexpr auto Be = testsupport::BigEndian;
using testsupport::SfntFont;

std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

// A collection of two fonts; the first starts at `at` (20: right after the header).
std::string Collection(const std::string& face, std::uint32_t at = 20) {
  return "ttcf" + Be(0x00010000, 4) + Be(2, 4) + Be(at, 4) + Be(at, 4) +
         std::string(at - 20, '\0') + SfntFont(Be(0x00010000, 4), face, at);
}

// A Windows 2.0 bitmap font (.FNT) whose face name follows its header.
std::string Fnt(const std::string& face) {
  std::string fnt = Le(0x200, 2) + Le(0, 4) + std::string(0x69 - 6, '\0') + Le(0x76, 4);
  fnt += std::string(0x76 - fnt.size(), '\0') + face + '\0';
  return fnt.replace(2, 4, Le(static_cast<std::uint32_t>(fnt.size()), 4));
}

// A .FON: MZ, an NE header and a resource table with two FONT resources (the first at 256).
std::string Fon(const std::string& face) {
  std::string fon = "MZ" + std::string(0x3A, '\0') + Le(64, 4);
  fon += "NE" + std::string(0x22, '\0') + Le(0x40, 2) + std::string(0x1A, '\0');
  fon += Le(0, 2) + Le(0x8008, 2) + Le(2, 2) + Le(0, 4);
  for (int i = 0; i < 2; ++i)
    fon += Le(256, 2) + Le(0x80, 2) + Le(0x30, 2) + Le(0x8001 + i, 2) + Le(0, 4);
  fon += Le(0, 2);
  return fon + std::string(256 - fon.size(), '\0') + Fnt(face);
}

std::string Pe() {
  const auto image = testsupport::BuildPe(testsupport::PeSpec());
  return std::string(image.bytes.begin(), image.bytes.end());
}

constexpr char kFont[] = "C:\\WINNT\\Fonts\\TEST.TTF";

TEST_F(Fonts, LoadsAreCountedAndUnloadedOneByOne) {
  machine_.WriteHostFile(kFont, SfntFont(Be(0x00010000, 4), "Test Sans"));
  win::SetLastError(0xDEAD);
  EXPECT_EQ(win::AddFontResourceA("test.ttf"), 1);  // a bare name: the Fonts folder
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  EXPECT_EQ(win::AddFontResourceA("c:\\winnt\\fonts\\Test.ttf"), 1);
  auto fonts = win::LoadedFonts();
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].file, kFont);
  EXPECT_EQ(fonts[0].loads, 2);
  EXPECT_EQ(fonts[0].fonts, 1);
  EXPECT_EQ(fonts[0].face, "Test Sans");

  EXPECT_TRUE(win::RemoveFontResourceA(kFont));
  ASSERT_EQ(win::LoadedFonts().size(), 1u);
  EXPECT_EQ(win::LoadedFonts()[0].loads, 1);
  // The file may be gone by the time it is unloaded.
  ASSERT_TRUE(win::DeleteFileA(kFont));
  EXPECT_TRUE(win::RemoveFontResourceA("TEST.TTF"));
  EXPECT_TRUE(win::LoadedFonts().empty());
  win::SetLastError(0xDEAD);
  EXPECT_FALSE(win::RemoveFontResourceA(kFont));
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
}

TEST_F(Fonts, FontFilesAreToldFromOtherFiles) {
  const struct {
    const char* name;
    std::string content;
    int fonts;
    const char* face;
  } cases[] = {
      {"TRUE.TTF", SfntFont(Be(0x00010000, 4), "Alpha"), 1, "Alpha"},
      {"OPEN.OTF", SfntFont("OTTO", "Beta"), 1, "Beta"},
      {"MAC.TTF", SfntFont("true", "Gamma"), 1, "Gamma"},
      {"PAIR.TTC", Collection("Delta"), 2, "Delta"},
      // The font and its name table far from the header: read in more than one piece.
      {"FAR.TTC", Collection("Epsilon", 9001), 2, "Epsilon"},
      {"SMALL.FON", Fon("Small Fonts"), 2, "Small Fonts"},
      {"BARE.FNT", Fnt("System"), 1, "System"},
      {"LIB.DLL", Pe(), 0, ""},
      {"TEXT.TTF", "not a font at all", 0, ""},
      {"CUT.TTF", SfntFont(Be(0x00010000, 4), "Cut").substr(0, 20), 0, ""},
      {"EMPTY.FON", "", 0, ""},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("C:\\") + c.name;
    machine_.WriteHostFile(path, c.content);
    win::SetLastError(0xDEAD);
    EXPECT_EQ(win::AddFontResourceA(path.c_str()), c.fonts) << c.name;
    if (c.fonts == 0) {
      EXPECT_EQ(win::GetLastError(), win::ERROR_BAD_FORMAT) << c.name;
      continue;
    }
    const auto fonts = win::LoadedFonts();
    const auto row = std::find_if(fonts.begin(), fonts.end(),
                                  [&](const win::LoadedFont& f) { return f.file == path; });
    ASSERT_NE(row, fonts.end()) << c.name;
    EXPECT_EQ(row->face, c.face) << c.name;
  }
  EXPECT_EQ(win::LoadedFonts().size(), 7u);
}

TEST_F(Fonts, MissingFilesFail) {
  for (const char* name : {"NONE.TTF", "C:\\NONE.TTF", "C:\\WINNT"}) {
    win::SetLastError(0xDEAD);
    EXPECT_EQ(win::AddFontResourceA(name), 0) << name;
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND) << name;
  }
  EXPECT_EQ(win::AddFontResourceA("C:\\NoFolder\\X.TTF"), 0);
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(win::LoadedFonts().empty());
}

// A damaged row of the table is refused naming the file and the field, and a font install
// leaves the table as it is instead of dropping the row.
TEST_F(Fonts, ADamagedTableIsRefusedByNameAndKept) {
  machine_.WriteHostFile(kFont, SfntFont(Be(0x00010000, 4), "Test Sans"));
  const std::string table = machine_.Dir() + "/state/fonts.json";
  struct Case {
    const char *text, *words;
  };
  const Case cases[] = {
      {R"([{"file": "C:\\A.TTF", "loads": 1e30}])", "row 1: \"loads\" is not a whole number"},
      {R"([{"file": "C:\\A.TTF", "loads": 1}, {"file": "C:\\B.TTF", "fonts": 4294967296}])",
       "row 2: \"fonts\" is not a whole number"},
      {R"([{"file": "C:\\A.TTF", "loads": 1, "face": 7}])", "row 1: \"face\" is not a text"},
      {R"([{"loads": 1}])", "row 1: \"file\" is missing"},
      {R"([1])", "row 1: is not an object"},
      {R"({"file": "x"})", "the table is not a list"},
      {"[", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(table, std::ios::trunc) << c.text;
    try {
      win::LoadedFonts();
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(table + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.words), std::string::npos) << message;
    }
    EXPECT_EQ(win::AddFontResourceA(kFont), 0);
    EXPECT_EQ(win::GetLastError(), win::ERROR_READ_FAULT);
    std::ifstream in(table);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
  }
}

// A load count at the end of int cannot count once more: the load is refused, the table
// kept (it once overflowed into a negative count).
TEST_F(Fonts, ALoadCountAtItsEndRefusesAnotherLoad) {
  machine_.WriteHostFile(kFont, SfntFont(Be(0x00010000, 4), "Test Sans"));
  const std::string table = machine_.Dir() + "/state/fonts.json";
  const std::string text =
      R"([{"face": "Test Sans", "file": "C:\\WINNT\\Fonts\\TEST.TTF", "fonts": 1, )"
      R"("loads": 2147483647}])";
  std::ofstream(table, std::ios::trunc) << text;
  EXPECT_EQ(win::AddFontResourceA(kFont), 0);
  EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_ENOUGH_MEMORY);
  std::ifstream in(table);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  ASSERT_TRUE(win::RemoveFontResourceA(kFont));
  ASSERT_EQ(win::LoadedFonts().size(), 1u);
  EXPECT_EQ(win::LoadedFonts()[0].loads, 2147483646);
}

TEST_F(Fonts, TableShowsInSnapshotAndEndsAtRestart) {
  machine_.WriteHostFile(kFont, SfntFont(Be(0x00010000, 4), "Test Sans"));
  const std::string before = win::MachineSnapshot();
  ASSERT_EQ(win::AddFontResourceA(kFont), 1);
  const std::string loaded = win::MachineSnapshot();
  EXPECT_NE(loaded.find("state/fonts.json:"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("\"file\": \"C:\\\\WINNT\\\\Fonts\\\\TEST.TTF\""), std::string::npos);
  ASSERT_TRUE(win::RemoveFontResourceA(kFont));
  EXPECT_EQ(win::MachineSnapshot(), before);

  ASSERT_EQ(win::AddFontResourceA(kFont), 1);
  const auto log = win::CarryOutRestart();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "fonts unloaded (1 file)");
  EXPECT_TRUE(win::LoadedFonts().empty());
  EXPECT_EQ(win::MachineSnapshot(), before);
}

}  // namespace
