// Fuzz target for the text file reader of mksetup. The input is read as a text file in every
// encoding a description can give (detected, UTF-8, GBK). Refusal is fine when its message is
// valid UTF-8; a text that is read must be code page 936 whose every line ends in CR LF.
// Anything else, a crash or a sanitizer report is a finding.
// Seeds: text files in UTF-8, GBK and UTF-16 with a byte-order mark.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/exception.h"
#include "platform/base/codepage.h"
#include "programs/mksetup/textfile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void ReadAs(const std::string& bytes, mksetup::TTextEncoding encoding) {
  try {
    const mksetup::TTextFile file = mksetup::DecodeTextFile(bytes, encoding, "fuzz.txt");
    const std::string& text = file.Text;
    std::string utf8;
    std::size_t bad = 0;
    Check(win::AnsiToUtf8Exact(text, utf8, bad));
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') Check(i + 1 < text.size() && text[i + 1] == '\n');
      if (text[i] == '\n') Check(i > 0 && text[i - 1] == '\r');
    }
    Check(text.find('\0') == std::string::npos);
  } catch (const Exception& e) {
    Check(mksetup::ValidUtf8(e.what()) == e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadAs(bytes, mksetup::TTextEncoding::Detect);
  ReadAs(bytes, mksetup::TTextEncoding::Utf8);
  ReadAs(bytes, mksetup::TTextEncoding::Gbk);
  return 0;
}
