/*
 * Converts text through one iconv descriptor that lives as long as its converter. Both conversions
 * first reset the descriptor, then write into an output string sized in advance and cut it to the
 * bytes produced. They differ at a bad sequence: one puts in the replacement and goes on, the
 * other stops and reports the offset.
 */
#include "platform/host/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace host {

CharsetConverter::CharsetConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
  // iconv_open reports failure as -1, not null. Throwing here also means the destructor never runs
  // on a descriptor that was not opened.
  if (cd_ == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
}

CharsetConverter::~CharsetConverter() {
  iconv_close(static_cast<iconv_t>(cd_));
}

std::string CharsetConverter::Convert(const char* in, std::size_t inLeft,
                                      const std::string& replacement, SkipLength skipLength) {
  const iconv_t cd = static_cast<iconv_t>(cd_);
  std::string out;
  // Room for four output bytes per input byte plus 16, so 3 bytes of input get 28. Long
  // replacements can exceed this, hence the growth below.
  out.resize(inLeft * 4 + 16);
  char* inPtr = const_cast<char*>(in);
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  // Null arguments return the descriptor to its initial state, so an earlier call that stopped
  // midway cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      // Resizing may move the buffer, so the write position is kept as a count and the pointer
      // rebuilt from it.
      std::size_t used = outPtr - out.data();
      out.resize(out.size() * 2);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: replace the offending sequence and go on.
    std::size_t skip = skipLength(reinterpret_cast<const unsigned char*>(inPtr), inLeft);
    // skipLength must return from 1 to inLeft: 0 would repeat the same failure forever, and more
    // would wrap the unsigned count.
    inPtr += skip;
    inLeft -= skip;
    if (outLeft < replacement.size() + 8) {
      std::size_t used = outPtr - out.data();
      // Adding the replacement's size to the doubling makes one resize enough, however long the
      // replacement is.
      out.resize(out.size() * 2 + replacement.size());
      outPtr = out.data() + used;
      outLeft = out.size() - used;
    }
    std::memcpy(outPtr, replacement.data(), replacement.size());
    outPtr += replacement.size();
    outLeft -= replacement.size();
  }
  out.resize(outPtr - out.data());
  return out;
}

bool CharsetConverter::ConvertExact(const std::string& input, std::string& out,
                                    std::size_t& badOffset) {
  const iconv_t cd = static_cast<iconv_t>(cd_);
  out.assign(input.size() * 4 + 16, '\0');
  char* inPtr = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Every character of the input takes at most four bytes of output, so E2BIG cannot
  // happen; anything else stops the conversion.
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    // iconv leaves inPtr at the start of the sequence it rejected: two good bytes before a bad one
    // give 2. On this path out is not cut to length, so use it only after true.
    badOffset = static_cast<std::size_t>(inPtr - input.data());
    return false;
  }
  out.resize(static_cast<std::size_t>(outPtr - out.data()));
  return true;
}

}  // namespace host
