// Little-endian integer access to byte buffers, independent of the host's byte order.
#pragma once

#include <cstdint>

// Builds and splits integers byte by byte with shifts, lowest byte first, so pointers need no
// alignment; the caller guarantees two or four accessible bytes.
inline std::uint16_t GetUInt16LE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetUInt32LE(const std::uint8_t* p) {
  // Widening before the shift matters: p[3] of 0x80 or more, promoted to int, would overflow it
  // when shifted by 24.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t GetInt32LE(const std::uint8_t* p) {
  return static_cast<std::int32_t>(GetUInt32LE(p));
}

inline void PutUInt16LE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutUInt32LE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Negative values wrap modulo 2^32, so -2 is stored as FE FF FF FF.
inline void PutInt32LE(std::uint8_t* p, std::int32_t v) {
  PutUInt32LE(p, static_cast<std::uint32_t>(v));
}
