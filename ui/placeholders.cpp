// The wizard's text placeholders.
#include "ui/placeholders.h"

#include "common/pathstr.h"

std::string MegabyteText(std::uint32_t totalSize) {
  constexpr std::uint32_t kMegabyte = 1048576;
  std::uint32_t whole = totalSize / kMegabyte;
  const std::uint32_t rest = totalSize % kMegabyte;
  std::uint32_t tenths = rest * 10 / kMegabyte;  // rest * 10 stays below 2^24
  if (rest * 10 % kMegabyte != 0) ++tenths;      // the tenths are rounded up
  if (tenths == 10) {
    ++whole;
    tenths = 0;
  }
  return std::to_string(whole) + "." + std::to_string(tenths);
}

namespace {

// The total does not change once start-up has counted it; the text is kept for the run.
const std::string& CachedMegabyteText(std::uint32_t totalSize) {
  static bool computed = false;
  static std::uint32_t forSize = 0;
  static std::string text;
  if (!computed || forSize != totalSize) {
    text = MegabyteText(totalSize);
    forSize = totalSize;
    computed = true;
  }
  return text;
}

}  // namespace

std::string FillPlaceholders(const TSetupState& state, const std::string& text) {
  std::string result = text;
  ReplaceAllText(result, "[name]", state.SetupHeader.ProductName);
  ReplaceAllText(result, "[name/ver]", state.SetupHeader.ProductTitle);
  // TotalSize is a 32-bit count of bytes: taken as unsigned, 2 GiB and more stay positive.
  ReplaceAllText(result, "[mb]", CachedMegabyteText(static_cast<std::uint32_t>(state.TotalSize)));
  return result;
}

std::string FillPlaceholders(const std::string& text) {
  return FillPlaceholders(SetupState(), text);
}
