#include "tools/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "solventdb/database.h"

namespace tools {

namespace {

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

size_t skipDigits(std::string_view text, size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// Sign, digits with at most one point, optional exponent; the whole text.
bool isDecimal(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digitsStart = at;
  at = skipDigits(text, at);
  size_t digitCount = at - digitsStart;
  if (at < text.size() && text[at] == '.') {
    size_t fractionStart = ++at;
    at = skipDigits(text, at);
    digitCount += at - fractionStart;
  }
  if (digitCount == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t exponentStart = at;
    at = skipDigits(text, at);
    if (at == exponentStart) return false;
  }
  return at == text.size();
}

// The decimal without a leading '+', which from_chars does not take; empty if not a decimal.
std::string_view decimalDigits(std::string_view text) {
  text = trimBlanks(text);
  if (!isDecimal(text)) return {};
  if (text.front() == '+') text.remove_prefix(1);
  return text;
}

// The smallest magnitude that rounds to infinity in single precision.
constexpr double singleOverflow = 0x1.ffffffp127;

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

ParsedNumber parseStoredNumber(std::string_view text) {
  std::string_view digits = decimalDigits(text);
  if (digits.empty()) return {};
  float value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) return {NumberStatus::outOfRange, 0};
  if (error != std::errc{} || end != digits.data() + digits.size()) return {};
  return {NumberStatus::ok, value};
}

ParsedNumber parseCelsius(std::string_view text) {
  std::string_view digits = decimalDigits(text);
  if (digits.empty()) return {};
  double celsius = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), celsius);
  if (error == std::errc::result_out_of_range) return {NumberStatus::outOfRange, 0};
  if (error != std::errc{} || end != digits.data() + digits.size()) return {};
  double stored = celsius + static_cast<double>(solventdb::kelvinOffset);
  if (!(std::fabs(stored) < singleOverflow)) return {NumberStatus::outOfRange, 0};
  return {NumberStatus::ok, static_cast<float>(stored)};
}

std::optional<std::string> shortestText(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// Whether a Celsius candidate reads back as `stored` the way parseCelsius reads it: 273
// added in double precision, the sum rounded to single.
bool readsBackAs(double candidate, float stored) {
  const double sum = candidate + static_cast<double>(solventdb::kelvinOffset);
  return std::fabs(sum) < singleOverflow && sameBits(static_cast<float>(sum), stored);
}

// The value rounded to `precision` significant digits, the way the decimal text of it
// reads back: printed with that precision, then read.
double roundedByText(double value, int precision) {
  char text[64];
  auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision).ptr;
  double rounded = 0;
  std::from_chars(text, end, rounded);
  return rounded;
}

// A double's 17 significant digits, correctly rounded: value = digits[0].digits[1..16]
// times 10 to the exponent.
struct SeventeenDigits {
  bool negative = false;
  char digits[17] = {};
  int exponent = 0;
};

SeventeenDigits seventeenDigitsOf(double value) {
  char text[64];
  const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 16).ptr;
  SeventeenDigits parsed;
  const char* at = text;
  parsed.negative = *at == '-';
  if (parsed.negative) ++at;
  parsed.digits[0] = *at++;
  ++at;  // the point
  for (int k = 1; k < 17; ++k) parsed.digits[k] = *at++;
  ++at;  // the e
  const bool negativeExponent = *at++ == '-';
  std::from_chars(at, end, parsed.exponent);
  if (negativeExponent) parsed.exponent = -parsed.exponent;
  return parsed;
}

// Powers of ten a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// roundedByText(value, precision) from the value's 17 digits, without printing or reading:
// the digits cut to `precision` and rounded, then made a double in one correctly rounded
// operation (a mantissa below 2^53 times or over an exact power of ten). Nothing where
// that does not hold, or where the digits cut end in a tie, which only the value's exact
// decimal expansion decides.
std::optional<double> roundedFromDigits(const SeventeenDigits& value, int precision) {
  uint64_t mantissa = 0;
  for (int k = 0; k < precision; ++k) mantissa = mantissa * 10 + static_cast<uint64_t>(value.digits[k] - '0');
  if (precision < 17) {
    const char next = value.digits[precision];
    bool rest = false;  // a digit other than 0 after the next
    for (int k = precision + 1; k < 17; ++k) rest = rest || value.digits[k] != '0';
    if (next == '5' && !rest) return std::nullopt;
    if (next > '5' || (next == '5' && rest)) ++mantissa;
  }
  const int exponent = value.exponent - (precision - 1);
  if (mantissa > (uint64_t{1} << 53) || exponent > 22 || exponent < -22) return std::nullopt;
  const double magnitude = exponent >= 0 ? static_cast<double>(mantissa) * exactPowersOfTen[exponent]
                                         : static_cast<double>(mantissa) / exactPowersOfTen[-exponent];
  return value.negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<std::string> celsiusText(float stored) {
  if (!std::isfinite(stored)) return std::nullopt;
  // Exact for every temperature a table holds; each candidate is checked the way
  // parseCelsius reads it (its double, 273 added there, rounded to single), so an inexact
  // difference only costs digits. The candidates are the value rounded to 1, 2, ... 17
  // significant digits, as printing it with that precision and reading it back gives.
  const double celsius = static_cast<double>(stored) - static_cast<double>(solventdb::kelvinOffset);
  const SeventeenDigits digits = seventeenDigitsOf(celsius);
  for (int precision = 1; precision <= 17; ++precision) {
    std::optional<double> candidate = roundedFromDigits(digits, precision);
    if (!candidate) candidate = precision == 17 ? celsius : roundedByText(celsius, precision);  // 17 digits hold any double
    if (!readsBackAs(*candidate, stored)) continue;
    // Written as the shortest text of that double: "100", not "1e+02".
    char text[64];
    auto textEnd = std::to_chars(text, text + sizeof text, *candidate).ptr;
    return std::string(text, textEnd);
  }
  return std::nullopt;
}

}  // namespace tools
