// Converting text between character sets with the host's iconv.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// One direction of conversion, for one thread at a time.
class CharsetConverter {
 public:
  // The bytes an input sequence that cannot be converted takes: its length at bytes, of the
  // left bytes of the input.
  using SkipLength = std::size_t (*)(const unsigned char* bytes, std::size_t left);

  // Throws std::runtime_error when the host cannot convert between the two sets.
  CharsetConverter(const char* to, const char* from);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // Converts the whole input; a sequence that cannot be converted becomes the replacement.
  std::string Convert(const char* in, std::size_t size, const std::string& replacement,
                      SkipLength skipLength);

  // Converts the whole input without replacing anything: false at the first sequence that
  // cannot be converted, with its offset in badOffset.
  bool ConvertExact(const std::string& input, std::string& out, std::size_t& badOffset);

 private:
  void* cd_;
};

}  // namespace host
