// Unique "qz-" names in a directory, numbered with five base-32 digits.
#include <cstdlib>

#include "common/exception.h"
#include "common/fileattr.h"
#include "common/pathstr.h"
#include "support/instfunc.h"
#include "support/messages.h"

namespace {
constexpr std::uint32_t kNameCount = 1u << 25;
}

std::string EncodeBase32(std::uint32_t n) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  std::string result(5, '0');
  for (int i = 4; i >= 0; --i) {
    result[i] = kDigits[n & 31];
    n >>= 5;
  }
  return result;
}

std::string MakeUniqueFileName(const std::string& dir, const std::string& extension) {
  const std::string base = AppendPathSep(dir);
  // rand() gives at least 31 random bits here; the low 25 are uniform.
  const std::uint32_t start = static_cast<std::uint32_t>(std::rand()) & (kNameCount - 1);
  std::uint32_t i = start;
  for (;;) {
    i = (i + 1) & (kNameCount - 1);
    if (i == start) throw Exception(InstallMessage(msgTooManyFilesInDir));
    std::string name = base + "qz-" + EncodeBase32(i) + extension;
    if (!IsExistingPath(name)) return name;
  }
}
