#include "tools/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// A decimal cut from a value's 17 digits: mantissa times 10 to the exponent.
struct CutDecimal {
  bool negative = false;
  uint64_t mantissa = 0;
  int exponent = 0;
};

// Whether `magnitude` is exactly (prefix + 1/2) times 10 to the exponent: twice it times
// 10 to the minus exponent is the odd number 2 prefix + 1, the product exact (fma gives
// its rounding error). False where that cannot be told so.
bool isExactTie(double magnitude, uint64_t prefix, int exponent) {
  if (exponent > 0 || exponent < -22 || prefix >= (uint64_t{1} << 51)) return false;
  const double twice = 2 * magnitude;
  const double scale = exactPowersOfTen[-exponent];
  const double product = twice * scale;
  return std::fma(twice, scale, -product) == 0 && product == static_cast<double>(2 * prefix + 1);
}

// The value's 17 digits cut to `precision` and rounded as printing with that precision
// rounds: to nearest, a tie to even. Nothing where the digits cut end in what may be a
// tie and the value (`magnitude`, without its sign) does not tell. `prefix` is the first
// `precision` digits as a number; `lastNonZero` the index of the last digit other than 0
// (-1 for none).
std::optional<CutDecimal> cutDigits(const SeventeenDigits& value, double magnitude, int precision, uint64_t prefix,
                                    int lastNonZero) {
  CutDecimal cut{value.negative, prefix, value.exponent - (precision - 1)};
  if (precision < 17) {
    const char next = value.digits[precision];
    const bool rest = lastNonZero > precision;  // a digit other than 0 after the next
    if (next == '5' && !rest) {
      if (!isExactTie(magnitude, prefix, cut.exponent)) return std::nullopt;
      if (prefix % 2 == 1) ++cut.mantissa;
      return cut;
    }
    if (next > '5' || (next == '5' && rest)) ++cut.mantissa;
  }
  return cut;
}

// The double nearest a cut decimal, in one correctly rounded operation: a mantissa below
// 2^53 times or over an exact power of ten. Nothing where that does not hold.
std::optional<double> doubleOf(const CutDecimal& cut) {
  if (cut.mantissa > (uint64_t{1} << 53) || cut.exponent > 22 || cut.exponent < -22) return std::nullopt;
  const double magnitude = cut.exponent >= 0 ? static_cast<double>(cut.mantissa) * exactPowersOfTen[cut.exponent]
                                             : static_cast<double>(cut.mantissa) / exactPowersOfTen[-cut.exponent];
  return cut.negative ? -magnitude : magnitude;
}

// The shortest text of the double a decimal of at most 15 significant digits gives, as
// std::to_chars writes it: that decimal without its trailing zeros (no other decimal that
// short gives the same double), in fixed or scientific notation, whichever is shorter,
// fixed on a tie.
std::string shortestTextOfDecimal(CutDecimal cut) {
  if (cut.mantissa == 0) return "0";
  while (cut.mantissa % 10 == 0) {
    cut.mantissa /= 10;
    ++cut.exponent;
  }
  char digits[24];
  const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, cut.mantissa).ptr;
  const int count = static_cast<int>(digitsEnd - digits);
  const int scientificExponent = cut.exponent + count - 1;
  const int fixedLength = scientificExponent >= 0 ? std::max(count + (count > scientificExponent + 1 ? 1 : 0), scientificExponent + 1)
                                                  : count + 1 - scientificExponent;
  const int magnitude = std::abs(scientificExponent);
  const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  // At most 15 digits: fixed is the shorter past 20 characters or so, and the sign.
  char text[64];
  char* at = text;
  if (cut.negative) *at++ = '-';
  const auto put = [&](const char* from, const char* to) { at = std::copy(from, to, at); };
  if (fixedLength <= scientificLength) {
    if (scientificExponent >= 0) {
      const int whole = scientificExponent + 1;
      if (count <= whole) {
        put(digits, digitsEnd);
        at = std::fill_n(at, whole - count, '0');
      } else {
        put(digits, digits + whole);
        *at++ = '.';
        put(digits + whole, digitsEnd);
      }
    } else {
      *at++ = '0';
      *at++ = '.';
      at = std::fill_n(at, -scientificExponent - 1, '0');
      put(digits, digitsEnd);
    }
    return std::string(text, at);
  }
  *at++ = digits[0];
  if (count > 1) {
    *at++ = '.';
    put(digits + 1, digitsEnd);
  }
  *at++ = 'e';
  *at++ = scientificExponent < 0 ? '-' : '+';
  if (magnitude < 10) *at++ = '0';
  at = std::to_chars(at, text + sizeof text, magnitude).ptr;
  return std::string(text, at);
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
  int lastNonZero = -1;
  for (int k = 0; k < 17; ++k) {
    if (digits.digits[k] != '0') lastNonZero = k;
  }
  uint64_t prefix = 0;
  for (int precision = 1; precision <= 17; ++precision) {
    prefix = prefix * 10 + static_cast<uint64_t>(digits.digits[precision - 1] - '0');
    const std::optional<CutDecimal> cut = cutDigits(digits, std::fabs(celsius), precision, prefix, lastNonZero);
    std::optional<double> candidate = cut ? doubleOf(*cut) : std::nullopt;
    const bool decimalKnown = candidate.has_value();
    if (!candidate) candidate = precision == 17 ? celsius : roundedByText(celsius, precision);  // 17 digits hold any double
    if (!readsBackAs(*candidate, stored)) continue;
    // Written as the shortest text of that double: "100", not "1e+02".
    if (decimalKnown && precision <= 15) return shortestTextOfDecimal(*cut);
    char text[64];
    auto textEnd = std::to_chars(text, text + sizeof text, *candidate).ptr;
    return std::string(text, textEnd);
  }
  return std::nullopt;
}

}  // namespace tools
