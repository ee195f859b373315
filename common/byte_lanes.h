#pragma once
// 16 bytes looked at together, in the compiler's portable vectors: lanes compared and
// combined as one, then read back as two 64-bit halves.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace common {

using Bytes16 = uint8_t __attribute__((vector_size(16)));
using SignedBytes16 = int8_t __attribute__((vector_size(16)));

// The 16 bytes from `bytes` on, which must all be there.
inline Bytes16 load16(const char* bytes) {
  Bytes16 lanes;
  std::memcpy(&lanes, bytes, sizeof lanes);
  return lanes;
}

// Whether every lane is zero.
inline bool allZero(Bytes16 lanes) {
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

// The first lane that is not zero, or 16.
inline size_t firstNonzeroLane(Bytes16 lanes) {
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  const auto lanesBefore = [](uint64_t half) {
    return static_cast<size_t>(std::endian::native == std::endian::little ? std::countr_zero(half) : std::countl_zero(half)) / 8;
  };
  if (halves[0] != 0) return lanesBefore(halves[0]);
  if (halves[1] != 0) return 8 + lanesBefore(halves[1]);
  return 16;
}

}  // namespace common
