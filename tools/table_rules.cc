#include "tools/table_rules.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>

#include "common/plain_text.h"
#include "tools/chemical_formula.h"
#include "tools/number_text.h"

namespace tools {

using common::trimTrailingSpaces;
using solventdb::SolventRecord;

namespace {

// Below these a stored temperature cannot be kelvin for anything in a solvent table.
constexpr float lowestMeltingPoint = 50;
constexpr float lowestBoilingPoint = 100;
constexpr unsigned char noBreakSpace = 0xFF;  // shows as a blank

// Absolute zero as stored: -273.15 degrees Celsius, + 273.
constexpr float absoluteZero = -0.15f;

// What a laboratory solvent's value can plausibly be, in the property's stored unit (a
// temperature in Celsius); a value outside looks mistyped: a slipped decimal point, the
// wrong unit. Generous on purpose: the extremes of the bundled table are well inside
// (water's heat of vaporization, formamide's dielectric constant, glycerol's viscosity,
// diiodomethane's density). The low side of a temperature is the Celsius warning's and
// absolute zero's.
struct PlausibleRange {
  solventdb::PropertyIndex index;
  float lowest, highest;
  const char* unit;  // as shown, with a blank in front
};
constexpr PlausibleRange plausibleRanges[] = {
    {solventdb::molecularWeightIndex, 2, 1000, " g/mol"},
    {solventdb::meltingPointIndex, -std::numeric_limits<float>::infinity(), 400, " \u00B0C"},
    {solventdb::boilingPointIndex, -std::numeric_limits<float>::infinity(), 600, " \u00B0C"},
    {solventdb::densityIndex, 0.3f, 4, " g/mL"},
    {solventdb::dielectricConstantIndex, 1, 250, ""},
    {solventdb::dipoleMomentIndex, 0, 15, " D"},
    {solventdb::viscosityIndex, 0.1f, 100000, " mP"},
    {solventdb::refractiveIndexIndex, 1, 2, ""},
    {solventdb::heatOfVaporizationIndex, 100, 50000, " cal/mol"},
};

constexpr int nameColumn = 0;
constexpr int formulaColumn = 1;
constexpr int columnOf(solventdb::PropertyIndex index) { return 2 + static_cast<int>(index); }

std::string hexByte(unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return hex;
}

// The four bytes of a stored value as they stand in the file.
std::string bytesOf(float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  std::string text;
  for (int k = 0; k < 4; ++k) text += (k ? " " : "") + hexByte(static_cast<unsigned char>(bits >> (8 * k))).substr(2);
  return text;
}

std::string valueText(float value) { return shortestText(value).value_or("?"); }

std::string celsiusOf(float stored) {
  return valueText(static_cast<float>(static_cast<double>(stored) - solventdb::kelvinOffset)) + " \u00B0C";
}

bool isRecorded(float value) { return value != solventdb::missingValue && std::isfinite(value); }

void textErrors(const std::string& stored, int column, const char* field, std::vector<Finding>& found) {
  if (std::optional<size_t> at = firstControlByte(stored)) {
    found.push_back({column, std::string("the ") + field + " holds the control byte " +
                                 hexByte(static_cast<unsigned char>(stored[*at])) + " (byte " +
                                 std::to_string(*at + 1) + "), which the screen would act on"});
  }
}

void textWarnings(const std::string& stored, int column, const char* field, std::vector<Finding>& found) {
  size_t at = stored.find(static_cast<char>(noBreakSpace));
  if (at == std::string::npos) return;
  found.push_back({column, std::string("the ") + field + " holds the byte 0xFF (byte " + std::to_string(at + 1) +
                               "), a no-break space that shows as a blank"});
}

void solubilityWarning(float value, std::vector<Finding>& found) {
  if (!isRecorded(value)) return;
  if (value == 1 || value == 2 || value == 3 || value == 4 || value == 5) return;
  std::string shown = trimTrailingSpaces(solventdb::solubilityText(value));
  found.push_back({columnOf(solventdb::solubilityIndex),
                   "the water solubility " + valueText(value) + " is not a code 1 to 5 (the program shows " +
                       (shown.empty() ? std::string("no text") : "\"" + shown + "\"") + ")"});
}

// True when the temperature was reported as looking like Celsius.
bool temperatureWarning(float stored, float lowest, solventdb::PropertyIndex index, std::vector<Finding>& found) {
  if (!isRecorded(stored) || stored >= lowest) return false;
  found.push_back({columnOf(index), std::string("the ") + solventdb::properties[index].name + " is stored as " +
                                        valueText(stored) + " (" + celsiusOf(stored) +
                                        "): it looks like Celsius stored without the 273"});
  return true;
}

// A stored temperature below absolute zero is no temperature (-1 is a value not recorded).
void absoluteZeroErrors(const SolventRecord& record, std::vector<Finding>& found) {
  for (solventdb::PropertyIndex index : {solventdb::meltingPointIndex, solventdb::boilingPointIndex}) {
    const float stored = record.*solventdb::properties[index].member;
    if (!isRecorded(stored) || stored >= absoluteZero) continue;
    found.push_back({columnOf(index), std::string("the ") + solventdb::properties[index].name + " " +
                                          celsiusOf(stored) + " is below absolute zero (-273.15 \u00B0C)"});
  }
}

void plausibilityWarnings(const SolventRecord& record, std::vector<Finding>& found) {
  for (const PlausibleRange& range : plausibleRanges) {
    const solventdb::Property& property = solventdb::properties[range.index];
    const float stored = record.*property.member;
    if (!isRecorded(stored)) continue;
    const float value = property.isTemperature ? static_cast<float>(double{stored} - solventdb::kelvinOffset) : stored;
    if (value >= range.lowest && value <= range.highest) continue;
    const std::string plausible = std::isinf(range.lowest) ? "at most " + valueText(range.highest)
                                                           : valueText(range.lowest) + " to " + valueText(range.highest);
    found.push_back({columnOf(range.index), std::string("the ") + property.name + " " + valueText(value) + range.unit +
                                                " is not plausible for a solvent (" + plausible + range.unit +
                                                "): a slipped decimal point or another unit?"});
  }
}

void temperatureWarnings(const SolventRecord& record, std::vector<Finding>& found) {
  bool meltingOdd = temperatureWarning(record.meltingPoint, lowestMeltingPoint, solventdb::meltingPointIndex, found);
  bool boilingOdd = temperatureWarning(record.boilingPoint, lowestBoilingPoint, solventdb::boilingPointIndex, found);
  if (meltingOdd || boilingOdd) return;
  if (isRecorded(record.meltingPoint) && isRecorded(record.boilingPoint) &&
      record.meltingPoint > record.boilingPoint) {
    found.push_back({columnOf(solventdb::meltingPointIndex), "the melting point (" + celsiusOf(record.meltingPoint) +
                                                                 ") is above the boiling point (" +
                                                                 celsiusOf(record.boilingPoint) + ")"});
  }
}

// A stored weight that is not its formula's is mistyped (formulas that are not plain element
// counts are not weighed).
void weightWarning(const SolventRecord& record, std::vector<Finding>& found) {
  constexpr double largestDifference = 0.01;  // g/mol
  if (!isRecorded(record.molecularWeight)) return;
  std::optional<double> weight = formulaWeight(trimTrailingSpaces(record.formula));
  if (!weight) return;
  if (std::fabs(record.molecularWeight - *weight) <= largestDifference) return;
  char computed[32];
  std::snprintf(computed, sizeof computed, "%.3f", *weight);
  found.push_back({columnOf(solventdb::molecularWeightIndex),
                   "the molecular weight " + valueText(record.molecularWeight) + " is not the formula's (" +
                       trimTrailingSpaces(record.formula) + ": " + computed + " g/mol)"});
}

}  // namespace

std::optional<size_t> firstControlByte(std::string_view stored) {
  // Whether there is one at all, in a loop without branches that runs many bytes at a
  // time: a table's texts hardly ever hold one.
  unsigned char any = 0;
  for (char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    any |= static_cast<unsigned char>((byte < 0x20) | (byte == 0x7F));
  }
  if (!any) return std::nullopt;
  for (size_t k = 0; k < stored.size(); ++k) {
    auto byte = static_cast<unsigned char>(stored[k]);
    if (byte < 0x20 || byte == 0x7F) return k;
  }
  return std::nullopt;
}

std::vector<Finding> recordErrors(const SolventRecord& record) {
  std::vector<Finding> found;
  textErrors(record.name, nameColumn, "name", found);
  textErrors(record.formula, formulaColumn, "formula", found);
  for (const solventdb::Property& property : solventdb::properties) {
    float value = record.*property.member;
    if (std::isfinite(value)) continue;  // the usual case: no words to make
    const std::string field = std::string("the ") + property.name;
    if (std::isnan(value)) found.push_back({columnOf(property.index), field + " is NaN (not a number), stored as " + bytesOf(value)});
    if (std::isinf(value)) {
      found.push_back({columnOf(property.index), field + " is infinite (" + (value < 0 ? "-" : "+") + "inf)"});
    }
  }
  absoluteZeroErrors(record, found);
  return found;
}

std::vector<Finding> recordWarnings(const SolventRecord& record) {
  std::vector<Finding> found;
  if (record.name.find_first_not_of(' ') == std::string::npos) found.push_back({nameColumn, "the name is blank"});
  textWarnings(record.name, nameColumn, "name", found);
  textWarnings(record.formula, formulaColumn, "formula", found);
  solubilityWarning(record.solubilityClass, found);
  temperatureWarnings(record, found);
  plausibilityWarnings(record, found);
  weightWarning(record, found);
  return found;
}

}  // namespace tools
