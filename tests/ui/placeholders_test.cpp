// The wizard's text placeholders: the megabyte figure with its rounding and carry, sizes of
// 2 GiB and more, and the three passes in order.
#include "ui/placeholders.h"

#include <gtest/gtest.h>

namespace {

TEST(MegabyteText, RoundsTheTenthsUpAndCarries) {
  struct Case {
    std::uint32_t bytes;
    const char* text;
  } cases[] = {
      {0, "0.0"},
      {1, "0.1"},
      {104857, "0.1"},
      {104858, "0.2"},
      {1048575, "1.0"},  // the tenths round up to 10 and carry
      {1048576, "1.0"},
      {1048577, "1.1"},
      {10 * 1048576, "10.0"},
      {0x7FFFFFFF, "2048.0"},
      {0x80000000u, "2048.0"},  // 2 GiB: taken as unsigned, never negative
      {0xFFFFFFFFu, "4096.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MegabyteText(c.bytes), c.text) << c.bytes;
}

TSetupState State(const std::string& name, const std::string& title, std::int32_t total) {
  TSetupState state;
  state.SetupHeader.ProductName = name;
  state.SetupHeader.ProductTitle = title;
  state.TotalSize = total;
  return state;
}

TEST(FillPlaceholders, RunsThePassesInOrderWithoutRescanning) {
  struct Case {
    std::string name, title;
    std::int32_t total;
    std::string text, filled;
  } cases[] = {
      {"App", "App 1.0", 1048577, "[name] [name/ver] [mb] MB", "App App 1.0 1.1 MB"},
      // A name holding "[mb]" gets the figure: the megabyte pass comes last.
      {"Disk [mb]", "", 0, "[name]!", "Disk 0.0!"},
      // A name holding "[name]" is not searched again; a title holding "[name]" is not
      // filled either, its pass comes after the name's.
      {"[name]", "[name] 2", 0, "[name]/[name/ver]", "[name]/[name] 2"},
      {"", "", 0, "[name][NAME][mb", "[NAME][mb"},
      {"A", "B", -1, "[mb]", "4096.0"},  // TotalSize is a count of bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillPlaceholders(State(c.name, c.title, c.total), c.text), c.filled) << c.text;
}

}  // namespace
