// What the .ntx reader and the .ntx writer share: little-endian fields and the limits that
// tell a damaged file from a real one. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::dbf::ntx_detail {

inline constexpr int kMaxDepth = 48;  // far beyond any real tree; deeper means a damaged file
inline constexpr int kMaxKeyLength = 256;
inline constexpr std::size_t kCachePages = 50'000;
inline constexpr std::size_t kOpenWalkPages = 128;   // a tree up to so many pages is walked at opening
inline constexpr std::size_t kVersionHighAt = 1016;  // the header's version counter, high half

inline std::uint16_t u16(const char* b) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8);
}
inline std::uint32_t u32(const char* b) {
  return static_cast<std::uint32_t>(u16(b)) | static_cast<std::uint32_t>(u16(b + 2)) << 16;
}
inline void put16(char* b, std::uint32_t v) {
  b[0] = static_cast<char>(v & 0xFF);
  b[1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(char* b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b + 2, v >> 16);
}

}  // namespace platform::dbf::ntx_detail
