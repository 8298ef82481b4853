// The exceptions of the compressed stream driver and the block readers.
#pragma once

#include <string>

#include "common/exception.h"

// Any failure reported by or about zlib data.
class EZlibError : public Exception {
 public:
  using Exception::Exception;
};

// The data is damaged: a checksum or size does not match, or the deflate data is invalid.
class EZlibDataError : public EZlibError {
 public:
  EZlibDataError() : EZlibError("zlib: Compressed data is corrupted") {}
};

// The decompressor gave a result it should not have (Code is zlib's result code, for
// instance -5 when the input ended before the end of the stream).
class EZlibInternalError : public EZlibError {
 public:
  explicit EZlibInternalError(int code)
      : EZlibError("zlib: Internal error. Code " + std::to_string(code)), Code(code) {}
  int Code;
};
