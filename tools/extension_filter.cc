#include "tools/extension_filter.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>
#include <tuple>

#include "common/plain_text.h"
#include "tools/number_text.h"
#include "tools/query.h"
#include "tools/range_text.h"
#include "tools/tool_error.h"

namespace tools {

using solventdb::RecordExtension;

namespace {

std::string optionName(const char* name) { return std::string("--") + name; }

// The items of a list separated by commas or blanks.
std::vector<std::string> listItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) {
    std::istringstream words(item);
    for (std::string word; words >> word;) items.push_back(word);
  }
  return items;
}

// A hazard statement's code with its prefix, H or EUH, in capitals; the letters after the
// number keep their case, which tells them apart (H360Fd is not H360FD).
std::string hazardCode(std::string code) {
  if (code.size() > 1 && code[0] == 'h' && code[1] >= '0' && code[1] <= '9') code[0] = 'H';
  if (code.size() > 3 && common::lowerAscii(code.substr(0, 3)) == "euh") code.replace(0, 3, "EUH");
  return code;
}

std::string knownWords(uint8_t count, std::string (*textOf)(uint8_t)) {
  std::string words;
  for (uint8_t code = 1; code <= count; ++code) words += (code > 1 ? ", " : "") + textOf(code);
  return words;
}

// The codes of a list of texts, in any case; "none" is 0.
std::vector<uint8_t> codeList(const std::string& text, const char* option, uint8_t count,
                              std::string (*textOf)(uint8_t)) {
  std::vector<uint8_t> codes;
  for (const std::string& given : listItems(text)) {
    const std::string item = common::lowerAscii(given);
    if (item == "none") {
      codes.push_back(0);
      continue;
    }
    uint8_t found = 0;
    for (uint8_t code = 1; code <= count && !found; ++code) {
      if (common::lowerAscii(textOf(code)) == item) found = code;
    }
    if (!found) {
      throw UsageError(optionName(option) + ": \"" + given + "\" is none of " + knownWords(count, textOf) + ", none");
    }
    codes.push_back(found);
  }
  if (codes.empty()) throw UsageError(optionName(option) + ": give at least one");
  return codes;
}

std::string ichText(uint8_t code) { return std::to_string(code); }

std::string classWordsCode(uint8_t code) { return solventdb::chem21ClassText(code); }

void takeRange(const std::string& given, size_t k, ExtensionFilter& filter) {
  const std::string option = optionName(extensionRangeOptions[k]);
  const size_t colon = given.find(':');
  if (colon == std::string::npos) throw UsageError(notARangeMessage(option, given));
  const std::string bounds[2] = {common::trimBlanks(given.substr(0, colon)), common::trimBlanks(given.substr(colon + 1))};
  if (bounds[0].empty() && bounds[1].empty()) throw UsageError(option + ": give a minimum, a maximum or both");
  const bool celsius = solventdb::extensionValues[k].isTemperature;
  for (int side = 0; side < 2; ++side) {
    if (bounds[side].empty()) continue;
    ParsedNumber parsed = celsius ? parseCelsius(bounds[side]) : parseStoredNumber(bounds[side]);
    if (parsed.status != NumberStatus::ok) throw UsageError(option + ": \"" + bounds[side] + "\" is not a number");
    (side == 0 ? filter.min : filter.max)[k] = parsed.value;
  }
}

template <typename T>
bool holds(const std::vector<T>& list, T value) {
  return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

uint8_t chem21ClassNamed(const std::string& word, const char* option) {
  return codeList(word, option, solventdb::chem21ClassCount, classWordsCode).front();
}

void defineExtensionFilterOptions(CLI::App& command, ExtensionFilterOptions& options) {
  const char* units[] = {"MPa\u00BD", "MPa\u00BD", "MPa\u00BD", "\u00B0C", "\u00B0C", "vol %", "vol %", "kPa at 25 \u00B0C",
                         "ppm", "mg/day"};
  for (size_t k = 0; k < extensionRangeOptions.size(); ++k) {
    command.add_option(optionName(extensionRangeOptions[k]), options.ranges[k],
                       std::string(solventdb::extensionValues[k].name) + ", " + units[k] + ": MIN:MAX, MIN: or :MAX");
  }
  command.add_option("--ich-class", options.ichClass, "ICH Q3C classes, as 2,3; none for a solvent the guideline lacks");
  command.add_option("--class", options.chem21Class, "CHEM21 classes: recommended, problematic, hazardous");
  command.add_option("--class-at-most", options.classAtMost, "a CHEM21 class and the greener ones: problematic");
  command.add_option("--nfpa30", options.nfpa30, "NFPA 30 classes, as IB,IC");
  command.add_option("--iarc", options.iarc, "IARC groups, as 3,none");
  command.add_option("--hazard", options.hazard, "hazard statements all present, as H225,H319");
  command.add_option("--without-hazard", options.withoutHazard, "hazard statements none of which is present, as H360D,H351");
  command.add_option("--hansen-distance", options.hansenDistance,
                     "NAME:MAX or D,P,H:MAX: solvents within Ra MAX MPa\u00BD of a solvent or a point");
}

std::optional<HansenPoint> hansenOf(const RecordExtension& extension) {
  for (float value : {extension.hansenD, extension.hansenP, extension.hansenH}) {
    if (value == solventdb::missingValue || !std::isfinite(value)) return std::nullopt;
  }
  return HansenPoint{extension.hansenD, extension.hansenP, extension.hansenH};
}

double hansenDistance(const HansenPoint& a, const HansenPoint& b) {
  const double d = a.d - b.d, p = a.p - b.p, h = a.h - b.h;
  return std::sqrt(4 * d * d + p * p + h * h);
}

HansenPoint parseHansenPoint(const std::string& text, const char* option) {
  std::vector<std::string> items = listItems(text);
  double values[3];
  bool good = items.size() == 3;
  for (size_t k = 0; good && k < 3; ++k) {
    ParsedNumber parsed = parseStoredNumber(items[k]);
    good = parsed.status == NumberStatus::ok;
    values[k] = parsed.value;
  }
  if (!good) throw UsageError(optionName(option) + ": \"" + text + "\" is not three numbers D,P,H");
  return {values[0], values[1], values[2]};
}

ExtensionFilter extensionFilter(const ExtensionFilterOptions& options, const TableContents& table,
                                const SynonymList* synonyms) {
  ExtensionFilter filter;
  for (size_t k = 0; k < options.ranges.size(); ++k) {
    if (!options.ranges[k].empty()) takeRange(options.ranges[k], k, filter);
  }
  if (!options.ichClass.empty()) filter.ichClasses = codeList(options.ichClass, "ich-class", 3, ichText);
  if (!options.chem21Class.empty()) {
    filter.chem21Classes = codeList(options.chem21Class, "class", solventdb::chem21ClassCount, classWordsCode);
  }
  if (!options.classAtMost.empty()) {
    const uint8_t most = chem21ClassNamed(options.classAtMost, "class-at-most");
    std::vector<uint8_t> upTo;
    for (uint8_t code = 1; code <= most; ++code) {
      if (holds(filter.chem21Classes, code)) upTo.push_back(code);
    }
    if (upTo.empty()) throw UsageError("--class-at-most: no class is left with --class");
    filter.chem21Classes = upTo;
  }
  if (!options.nfpa30.empty()) {
    filter.nfpa30Classes = codeList(options.nfpa30, "nfpa30", solventdb::nfpa30ClassCount, solventdb::nfpa30ClassText);
  }
  if (!options.iarc.empty()) {
    filter.iarcGroups = codeList(options.iarc, "iarc", solventdb::iarcGroupCount, solventdb::iarcGroupText);
  }
  for (auto [text, into, option] : {std::tuple{&options.hazard, &filter.hazards, "--hazard"},
                                    std::tuple{&options.withoutHazard, &filter.withoutHazards, "--without-hazard"}}) {
    for (const std::string& given : listItems(*text)) {
      const std::string code = hazardCode(given);
      if (!solventdb::hazardStatementBit(code)) {
        throw UsageError(std::string(option) + ": \"" + given + "\" is not a hazard statement (H225, EUH019)");
      }
      std::vector<int> group;
      for (size_t bit = 0; bit < solventdb::hazardStatements.size(); ++bit) {
        if (std::string_view(solventdb::hazardStatements[bit]).starts_with(code)) group.push_back(static_cast<int>(bit));
      }
      into->push_back(group);
    }
  }
  if (!options.hansenDistance.empty()) {
    const size_t colon = options.hansenDistance.rfind(':');
    if (colon == std::string::npos) throw UsageError("--hansen-distance: write NAME:MAX or D,P,H:MAX");
    const std::string target = options.hansenDistance.substr(0, colon);
    ParsedNumber most = parseStoredNumber(options.hansenDistance.substr(colon + 1));
    if (most.status != NumberStatus::ok || most.value < 0) {
      throw UsageError("--hansen-distance: \"" + options.hansenDistance.substr(colon + 1) + "\" is no distance");
    }
    filter.nearest = most.value;
    std::vector<std::string> items = listItems(target);
    if (items.size() == 3 && parseStoredNumber(items[0]).status == NumberStatus::ok) {
      filter.near = parseHansenPoint(target, "hansen-distance");
    } else {
      std::vector<size_t> found = findSolvents(table, target, synonyms);
      if (found.size() != 1) {
        throw UsageError("--hansen-distance: \"" + target + "\" names " +
                         (found.empty() ? std::string("no solvent") : std::to_string(found.size()) + " solvents") +
                         "; give the whole name, the CAS number or D,P,H");
      }
      filter.near = hansenOf(table.extensions[found[0]]);
      if (!filter.near) throw UsageError("--hansen-distance: " + shownName(table.records[found[0]]) + " has no Hansen parameters");
    }
  }
  filter.any = filter.near || !filter.ichClasses.empty() || !filter.chem21Classes.empty() ||
               !filter.nfpa30Classes.empty() || !filter.iarcGroups.empty() || !filter.hazards.empty() ||
               !filter.withoutHazards.empty() ||
               std::any_of(filter.min.begin(), filter.min.end(), [](auto v) { return v.has_value(); }) ||
               std::any_of(filter.max.begin(), filter.max.end(), [](auto v) { return v.has_value(); });
  return filter;
}

bool matchesExtension(const RecordExtension& extension, const ExtensionFilter& filter) {
  if (!filter.any) return true;
  for (size_t k = 0; k < solventdb::extensionValues.size(); ++k) {
    if (!filter.min[k] && !filter.max[k]) continue;
    const float value = extension.*solventdb::extensionValues[k].member;
    if (value == solventdb::missingValue || !std::isfinite(value)) return false;
    if (filter.min[k] && value < *filter.min[k]) return false;
    if (filter.max[k] && value > *filter.max[k]) return false;
  }
  if (!holds(filter.ichClasses, extension.ichClass)) return false;
  if (!holds(filter.iarcGroups, extension.iarcGroup)) return false;
  if (!holds(filter.chem21Classes, extension.chem21Class)) return false;
  if (!holds(filter.nfpa30Classes, extension.nfpa30Class)) return false;
  if ((!filter.hazards.empty() || !filter.withoutHazards.empty()) && !extension.hazardsRecorded) return false;
  auto anyOf = [&](const std::vector<int>& group) {
    return std::any_of(group.begin(), group.end(), [&](int bit) { return extension.hazards.test(static_cast<size_t>(bit)); });
  };
  if (!std::all_of(filter.hazards.begin(), filter.hazards.end(), anyOf)) return false;
  if (std::any_of(filter.withoutHazards.begin(), filter.withoutHazards.end(), anyOf)) return false;
  if (filter.near) {
    std::optional<HansenPoint> point = hansenOf(extension);
    if (!point || hansenDistance(*point, *filter.near) > filter.nearest) return false;
  }
  return true;
}

}  // namespace tools
