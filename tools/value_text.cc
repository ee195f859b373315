#include "tools/value_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "common/plain_text.h"
#include "tools/number_text.h"
#include "tools/units.h"

namespace tools {

namespace {

double offsetOf(const solventdb::Property& property) {
  return property.isTemperature ? double{solventdb::kelvinOffset} : 0.0;
}

// The fewest digits in `unit` that a bound in that unit turns back into `stored`.
std::optional<std::string> textInUnit(float stored, const solventdb::Property& property, const Unit& unit) {
  const double given = fromOwnUnit(double{stored} - offsetOf(property), unit);
  for (int precision = 1; precision <= 17; ++precision) {
    char text[64];
    char* end = std::to_chars(text, text + sizeof text, given, std::chars_format::general, precision).ptr;
    double candidate = 0;
    std::from_chars(text, end, candidate);
    if (static_cast<float>(toOwnUnit(candidate, unit) + offsetOf(property)) == stored) {
      end = std::to_chars(text, text + sizeof text, candidate).ptr;  // "300", not "3e+02"
      return std::string(text, end);
    }
  }
  return std::nullopt;
}

}  // namespace

bool isSolubilityCode(float value) {
  return value == 1 || value == 2 || value == 3 || value == 4 || value == 5;
}

std::string solubilityWord(int code) {
  static const std::array<std::string, 6> words = [] {
    std::array<std::string, 6> made;
    for (int k = 1; k <= 5; ++k) made[static_cast<size_t>(k)] = common::trimTrailingSpaces(solventdb::solubilityText(static_cast<float>(k)));
    return made;
  }();
  if (code >= 1 && code <= 5) return words[static_cast<size_t>(code)];
  return common::trimTrailingSpaces(solventdb::solubilityText(static_cast<float>(code)));
}

std::optional<int> solubilityCodeNamed(std::string_view word) {
  const std::string given = common::lowerAscii(common::trimBlanks(word));
  for (int code = 1; code <= 5; ++code) {
    if (given == solubilityWord(code)) return code;
  }
  return std::nullopt;
}

ValueText valueText(float value, const solventdb::Property& property, Units units, bool words) {
  if (value == solventdb::missingValue) return {};
  if (std::isnan(value)) return {ValueText::notANumber, "NaN", false};
  if (std::isinf(value)) return {ValueText::infinite, value > 0 ? "inf" : "-inf", false};
  if (words && property.index == solventdb::solubilityIndex && isSolubilityCode(value)) {
    return {ValueText::word, solubilityWord(static_cast<int>(value)), true};
  }
  if (units == Units::si && siUnitDiffers(property.index)) {
    if (std::optional<std::string> text = textInUnit(value, property, siUnitOf(property.index))) {
      return {ValueText::number, *text, true};
    }
  }
  if (property.isTemperature) {
    if (std::optional<std::string> celsius = celsiusText(value)) return {ValueText::number, *celsius, true};
    // Too small for the sum with 273 to reach it: the nearest Celsius text there is.
    return {ValueText::number, *shortestText(static_cast<float>(double{value} - offsetOf(property))), false};
  }
  return {ValueText::number, *shortestText(value), true};
}

const char* shownUnit(const solventdb::Property& property, Units units) {
  if (units == Units::si && siUnitDiffers(property.index)) {
    return siUnitOf(property.index).symbol;
  }
  return property.shownUnit;
}

}  // namespace tools
