#pragma once
// The Celsius text of a stored temperature found the plain way, to check a faster one
// against: the Celsius value printed with 1, 2, ... 17 significant digits and read back,
// until a text reads back (273 added in double precision, the sum rounded to single) as
// the stored bits; that value's shortest text. Nothing for NaN and infinities, or when no
// precision reads back.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

inline std::optional<std::string> celsiusTextByPrinting(float stored) {
  if (!std::isfinite(stored)) return std::nullopt;
  const double celsius = static_cast<double>(stored) - 273.0;
  for (int precision = 1; precision <= 17; ++precision) {
    char rounded[64];
    const char* end = std::to_chars(rounded, rounded + sizeof rounded, celsius, std::chars_format::general, precision).ptr;
    double candidate = 0;
    std::from_chars(rounded, end, candidate);
    const double sum = candidate + 273.0;
    if (!(std::fabs(sum) < 0x1.ffffffp127)) continue;
    if (std::bit_cast<uint32_t>(static_cast<float>(sum)) != std::bit_cast<uint32_t>(stored)) continue;
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, candidate).ptr);
  }
  return std::nullopt;
}

}  // namespace testsupport
