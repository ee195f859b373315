#include "tools/query.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/cp437.h"
#include "common/message_text.h"
#include "common/plain_text.h"
#include "common/utf8.h"
#include "solventdb/parse_number.h"
#include "solventdb/record_layout.h"
#include "tools/extension_csv.h"
#include "tools/field_finder.h"
#include "tools/json_text.h"
#include "tools/range_text.h"
#include "tools/solvent_csv.h"
#include "tools/synonyms.h"
#include "tools/table_rules.h"
#include "tools/units.h"

namespace tools {

using solventdb::Property;
using solventdb::SolventRecord;

namespace {

constexpr int nameColumn = 0;
constexpr int formulaColumn = 1;
constexpr int propertyColumns = 2 + solventdb::propertyCount;  // then the extension's
constexpr int columnCount = propertyColumns + extensionColumnCount;

// The CSV name of any column.
const std::string& columnName(int column) {
  return column < propertyColumns ? csvColumns()[static_cast<size_t>(column)]
                                  : extensionColumns()[static_cast<size_t>(column - propertyColumns)];
}

// The float behind an extension column, or nothing for one of codes and texts.
const float* extensionFloat(const solventdb::RecordExtension& extension, int column) {
  const std::string& name = columnName(column);
  for (const solventdb::ExtensionValue& value : solventdb::extensionValues) {
    if (name == value.column) return &(extension.*value.member);
  }
  return nullptr;
}

using common::trimBlanks;

// The stored text without its blank fill, without a copy.
std::string_view withoutTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

const Property& propertyAt(int index) { return solventdb::properties.at(static_cast<size_t>(index)); }

std::string optionName(int index) { return std::string("--") + propertyAt(index).option; }

// A whole text the form reads as one number and nothing after it but an optional type
// character # or !; the form would read "12abc" as 12 and "abc" as 0, which a script
// means as neither.
bool isWholeNumber(std::string_view text) {
  const solventdb::ReadNumber number = solventdb::readNumber(text);
  const std::string_view rest = text.substr(number.length);
  return number.anyDigit && (rest.empty() || rest == "#" || rest == "!");
}

// A number after "&" with more than 32 bits, which the form would cut to its low bits.
bool isBasedBeyond32Bits(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\n");
  if (start == std::string_view::npos || text[start] != '&') return false;
  std::string_view digits = text.substr(start + 1);
  int base = 8;
  if (!digits.empty() && (digits[0] == 'H' || digits[0] == 'h')) base = 16;
  if (!digits.empty() && (base == 16 || digits[0] == 'O' || digits[0] == 'o')) digits.remove_prefix(1);
  uint64_t value = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    if (digit >= base) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) return true;
  }
  return false;
}

std::string toCodePage(const std::string& utf8, const char* option) {
  size_t bad = 0;
  std::optional<std::string> converted = common::utf8ToCp437(utf8, &bad);
  if (!converted) {
    throw UsageError(std::string("--") + option + ": the text \"" + utf8 +
                     "\" holds a character the table cannot hold (byte " + std::to_string(bad + 1) + ")");
  }
  return *converted;
}

std::string unitList(int index) {
  std::string list;
  for (const Unit& unit : unitsOf(index)) list += (list.empty() ? "" : ", ") + std::string(unit.symbol);
  return list;
}

// A bound written as a number and one of the property's units ("1 cP", "300K"): the
// unit, the number and the unit as written.
struct BoundWithUnit {
  const Unit* unit;
  std::string number;
  std::string written;
};
std::optional<BoundWithUnit> boundWithUnit(const std::string& bound, int index) {
  for (const Unit& unit : unitsOf(index)) {
    const size_t length = std::strlen(unit.symbol);
    if (length == 0 || bound.size() <= length) continue;
    const std::string number = trimBlanks(bound.substr(0, bound.size() - length));
    const std::string_view written = std::string_view(bound).substr(bound.size() - length);
    if (unitNamed(index, written) == &unit && isWholeNumber(number)) return BoundWithUnit{&unit, number, std::string(written)};
  }
  return std::nullopt;
}

// The text one bound puts into its form field: as given when it is a bare number, the
// number in the property's own unit when a unit follows it, a solubility word's code.
std::string fieldTextOf(const std::string& bound, int index) {
  const std::string option = optionName(index);
  if (isBasedBeyond32Bits(bound)) throw UsageError(option + ": " + bound + " does not fit 32 bits");
  if (isWholeNumber(bound)) return bound;
  if (index == solventdb::solubilityIndex) {
    if (std::optional<int> code = solubilityCodeNamed(bound)) return std::to_string(*code);
  }
  if (const std::optional<BoundWithUnit> withUnit = boundWithUnit(bound, index)) {
    const std::string& number = withUnit->number;
    const Unit& unit = *withUnit->unit;
    if (isBasedBeyond32Bits(number)) throw UsageError(option + ": " + number + " does not fit 32 bits");
    const double own = toOwnUnit(solventdb::parseNumber(number), unit);
    if (!std::isfinite(own)) throw UsageError(option + ": " + bound + " is beyond single precision");
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", own);  // read back as the very same number
    return text;
  }
  std::string why = option + ": \"" + bound + "\" is not a number";
  if (index == solventdb::solubilityIndex) {
    why += " (a code 1 to 5 or one of ";
    for (int code = 1; code <= 5; ++code) why += (code > 1 ? ", " : "") + solubilityWord(code);
    why += ")";
  } else if (!unitsOf(index).empty()) {
    why += " with a unit (" + unitList(index) + ")";
  }
  throw UsageError(why);
}

void takeRange(const std::string& given, int index, QueryCriteria& query) {
  const std::string option = optionName(index);
  size_t colon = given.find(':');
  std::string bounds[2];
  if (colon == std::string::npos) {
    // One solubility code or word stands for that code alone.
    if (index != solventdb::solubilityIndex || trimBlanks(given).empty()) {
      throw UsageError(notARangeMessage(option, given));
    }
    bounds[0] = bounds[1] = trimBlanks(given);
  } else {
    bounds[0] = trimBlanks(given.substr(0, colon));
    bounds[1] = trimBlanks(given.substr(colon + 1));
    // A unit after one bound is the other's too when that one is a bare number, as a
    // range is written: "0.3:0.6 cP" is 0.3 cP to 0.6 cP, "300:350 K" both in kelvin.
    for (int side = 0; side < 2; ++side) {
      const std::string& bare = bounds[side];
      if (bare.empty() || !isWholeNumber(bare) || isBasedBeyond32Bits(bare)) continue;
      if (const std::optional<BoundWithUnit> other = boundWithUnit(bounds[1 - side], index)) bounds[side] += other->written;
    }
  }
  if (bounds[0].empty() && bounds[1].empty()) {
    throw UsageError(option + ": give a minimum, a maximum or both (MIN:MAX, MIN: or :MAX)");
  }
  for (int side = 0; side < 2; ++side) {
    if (bounds[side].empty()) continue;
    query.fieldTexts[static_cast<size_t>(2 + 2 * index + side)] = fieldTextOf(bounds[side], index);
  }
  query.givenRanges[static_cast<size_t>(index)] = given;
}

// After the criteria are built: a bound single precision cannot hold, and bounds that
// come out as no bound at all.
void checkBounds(const QueryOptions& options, QueryCriteria& query) {
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    if (!options.ranges[static_cast<size_t>(index)]) continue;
    const std::string option = optionName(index);
    const solventdb::PropertyRange& range = query.criteria.ranges[static_cast<size_t>(index)];
    for (int side = 0; side < 2; ++side) {
      const std::string& text = query.fieldTexts[static_cast<size_t>(2 + 2 * index + side)];
      if (text.empty()) continue;
      float stored = side == 0 ? range.min : range.max;
      if (std::isinf(stored)) throw UsageError(option + ": " + text + " is beyond single precision");
      if (stored == solventdb::emptyValue(index)) {
        query.notes.push_back(option + ": " + text +
                              " is no bound (an empty field and 0 are the same on the form)");
      }
    }
    const float empty = solventdb::emptyValue(index);
    if (range.min != empty && range.max != empty && range.min > range.max) {
      query.notes.push_back(option + ": the minimum is above the maximum, so only the solvents "
                            "that do not record this property match");
    }
  }
}

float valueOf(const SolventRecord& record, int index) { return record.*propertyAt(index).member; }

bool isKnown(float value) { return value != solventdb::missingValue && !std::isnan(value); }

bool sortsLast(float value) { return !isKnown(value); }

bool lowerNameFirst(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return common::lowerAscii(x) < common::lowerAscii(y); });
}

// One match held for sorting: the record's texts and values in a fixed size.
struct HeldRecord {
  std::array<char, solventdb::nameLength> name;
  std::array<char, solventdb::formulaLength> formula;
  std::array<float, solventdb::propertyCount> values;
  solventdb::RecordExtension extension;
  int number;  // in the table, for warnings
};

HeldRecord held(const SolventRecord& record, const solventdb::RecordExtension& extension) {
  HeldRecord kept{};
  kept.extension = extension;
  record.name.copy(kept.name.data(), kept.name.size());
  record.formula.copy(kept.formula.data(), kept.formula.size());
  for (int index = 0; index < solventdb::propertyCount; ++index) kept.values[static_cast<size_t>(index)] = valueOf(record, index);
  return kept;
}

void unpack(const HeldRecord& kept, SolventRecord& record, solventdb::RecordExtension& extension) {
  extension = kept.extension;
  record.name.assign(kept.name.data(), kept.name.size());
  record.formula.assign(kept.formula.data(), kept.formula.size());
  for (int index = 0; index < solventdb::propertyCount; ++index) record.*propertyAt(index).member = kept.values[static_cast<size_t>(index)];
}

bool heldBefore(const HeldRecord& a, const HeldRecord& b, const SortOrder& by) {
  if (by.column == nameColumn || by.column == formulaColumn) {
    std::string_view x = by.column == nameColumn ? std::string_view(a.name.data(), a.name.size())
                                                 : std::string_view(a.formula.data(), a.formula.size());
    std::string_view y = by.column == nameColumn ? std::string_view(b.name.data(), b.name.size())
                                                 : std::string_view(b.formula.data(), b.formula.size());
    if (by.descending) std::swap(x, y);
    return by.column == nameColumn ? lowerNameFirst(x, y) : x < y;
  }
  if (by.column >= propertyColumns && !extensionFloat(a.extension, by.column)) {
    // Codes and texts by their cells; an empty cell last.
    std::string x = extensionCell(a.extension, columnName(by.column)), y = extensionCell(b.extension, columnName(by.column));
    if (x.empty() || y.empty()) return !x.empty() && y.empty();
    return by.descending ? y < x : x < y;
  }
  float x = by.column >= propertyColumns ? *extensionFloat(a.extension, by.column) : a.values[static_cast<size_t>(by.column - 2)];
  float y = by.column >= propertyColumns ? *extensionFloat(b.extension, by.column) : b.values[static_cast<size_t>(by.column - 2)];
  if (sortsLast(x) || sortsLast(y)) return !sortsLast(x) && sortsLast(y);
  return by.descending ? y < x : x < y;
}

// --- writing ---

// A stored text as UTF-8: the screen's glyphs (a zero byte is a blank) for the listing,
// the characters of code page 437 for CSV and JSON.
void appendText(std::string& out, std::string_view stored, bool glyphs) {
  std::string_view text = withoutTrailingSpaces(stored);
  while (!text.empty()) {
    // Printable ASCII is itself in both: a run of it at once.
    size_t run = 0;
    while (run < text.size() && static_cast<uint8_t>(text[run]) >= 0x20 && static_cast<uint8_t>(text[run]) < 0x7F) ++run;
    out.append(text.substr(0, run));
    if (run == text.size()) return;
    const auto code = static_cast<uint8_t>(text[run]);
    common::appendUtf8(out, glyphs ? common::cp437Glyph(code) : common::cp437ToUnicode(code));
    text.remove_prefix(run + 1);
  }
}

size_t characterCount(std::string_view utf8) {
  size_t count = 0;
  for (char byte : utf8) count += !common::isUtf8Continuation(static_cast<uint8_t>(byte));
  return count;
}

// The JSON key of a property: the CSV column, or in SI units its name and the SI unit
// ("viscosity_cp").
std::string jsonKey(int column, Units units) {
  if (column >= propertyColumns) return columnName(column);
  if (column < 2 || units == Units::table || !siUnitDiffers(column - 2)) return csvColumns()[static_cast<size_t>(column)];
  std::string key = propertyAt(column - 2).name + std::string("_") + siUnitOf(column - 2).symbol;
  for (char& c : key) c = c == ' ' || c == '/' ? '_' : common::lowerAscii(c);
  return key;
}

// Everything one run writes with: the columns, the cells of the current row, the widths.
struct Writer {
  const QueryCriteria& query;
  const OutputChoice& choice;
  OutputSink& sink;
  const std::string& tableName;
  QueryReport& report;
  std::vector<int> columns;
  std::array<size_t, columnCount> widths{};
  bool marks = false;  // the table has a column for rows listed for an unknown
  std::string cell;    // reused for every cell
  bool cellExact = true;  // the cell reads back as the stored value
  const solventdb::RecordExtension* extension = nullptr;  // the current record's

  Units units() const { return choice.format == Format::csv ? Units::table : choice.units; }

  // The cell of one column into `cell`; whether the value is known (texts always are).
  bool makeCell(const SolventRecord& record, int column, bool glyphs, bool words) {
    cell.clear();
    cellExact = true;
    if (column == nameColumn || column == formulaColumn) {
      appendText(cell, column == nameColumn ? record.name : record.formula, glyphs);
      return true;
    }
    if (column >= propertyColumns) {
      cell = extensionCell(*extension, columnName(column));
      return !cell.empty();
    }
    ValueText text = valueText(valueOf(record, column - 2), propertyAt(column - 2), units(), words);
    cell += text.text;
    cellExact = text.exact;
    return text.kind != ValueText::unrecorded;
  }

  void tableCell(const SolventRecord& record, int column) {
    if (!makeCell(record, column, true, true)) cell = "?";
  }

  // The columns that may be written: a narrower table keeps some of them.
  void measure(const SolventRecord& record) {
    for (int column : columns) {
      tableCell(record, column);
      widths[static_cast<size_t>(column)] = std::max(widths[static_cast<size_t>(column)], characterCount(cell));
    }
    marks = marks || listedForAnUnknown(record, query);
  }

  static bool leftAligned(int column) {
    if (column >= propertyColumns) return extensionHeading(column - propertyColumns).text;
    return column < 2 || column == 2 + solventdb::solubilityIndex;
  }

  void putAligned(std::string& line, std::string_view text, int column, bool first) {
    const size_t fill = widths[static_cast<size_t>(column)] - std::min(widths[static_cast<size_t>(column)], characterCount(text));
    if (!first) line += "  ";
    if (!leftAligned(column)) line.append(fill, ' ');
    line += text;
    if (leftAligned(column)) line.append(fill, ' ');
  }

  void endLine() {
    std::string& out = sink.buffer;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
    sink.flushWhenFull();
  }

  void measureHeads() {
    for (int column = 0; column < columnCount; ++column) {
      widths[static_cast<size_t>(column)] = std::max(characterCount(headingOf(column)), characterCount(unitOf(column)));
    }
  }

  void tableHead() {
    const bool anyUnit = std::any_of(columns.begin(), columns.end(), [&](int column) { return !unitOf(column).empty(); });
    for (int row = 0; row < (anyUnit ? 2 : 1); ++row) {
      if (marks) sink.buffer += "   ";
      bool first = true;
      for (int column : columns) {
        putAligned(sink.buffer, row == 0 ? headingOf(column) : unitOf(column), column, first);
        first = false;
      }
      endLine();
    }
  }

  std::string headingOf(int column) const {
    if (column >= propertyColumns) return extensionHeading(column - propertyColumns).heading;
    return column == nameColumn ? "Name" : column == formulaColumn ? "Formula" : propertyAt(column - 2).heading;
  }
  std::string unitOf(int column) const {
    if (column >= propertyColumns) return extensionHeading(column - propertyColumns).unit;
    return column < 2 ? "" : shownUnit(propertyAt(column - 2), units());
  }

  void tableRow(const SolventRecord& record) {
    if (marks) sink.buffer += listedForAnUnknown(record, query) ? "?  " : "   ";
    bool first = true;
    for (int column : columns) {
      tableCell(record, column);
      putAligned(sink.buffer, cell, column, first);
      first = false;
    }
    endLine();
  }

  void csvHead() {
    bool first = true;
    for (int column : columns) {
      if (!first) sink.buffer += ',';
      sink.buffer += columnName(column);
      first = false;
    }
    sink.buffer += '\n';
  }

  void csvWarnings(const SolventRecord& record, int number) {
    std::string name(withoutTrailingSpaces(record.name));
    const bool showable = !firstControlByte(name);
    std::string place = tableName + ", record " + std::to_string(number);
    if (showable && !name.empty()) {
      place += " (";
      appendText(place, name, false);
      place += ")";
    }
    for (const Finding& error : recordErrors(record)) {
      if (error.column < 2) {
        report.warnings.push_back(place + ", " + csvColumns()[static_cast<size_t>(error.column)] + ": " + error.text +
                                  "; import refuses this row");
      } else {
        report.warnings.push_back(place + ": " + error.text + ", written as " +
                                  valueText(valueOf(record, error.column - 2), propertyAt(error.column - 2), Units::table, true).text +
                                  ", which import refuses");
      }
    }
    for (int index = 0; index < solventdb::propertyCount; ++index) {
      const float value = valueOf(record, index);
      ValueText text = valueText(value, propertyAt(index), Units::table, true);
      if (!text.exact && std::isfinite(value)) {
        report.warnings.push_back(place + ": the " + propertyAt(index).name + " is written as " + text.text +
                                  ", which imports as another value");
      }
    }
  }

  [[gnu::noinline]] void csvRow(const SolventRecord& record, int number) {
    bool first = true;
    bool exact = true;
    const bool controls = firstControlByte(record.name) || firstControlByte(record.formula);
    for (int column : columns) {
      makeCell(record, column, false, true);
      if (!first) sink.buffer += ',';
      if (choice.terminal && column < 2 && controls) cell = common::escapeControls(cell);
      appendCsvField(sink.buffer, cell);
      first = false;
      exact = exact && cellExact;
    }
    sink.buffer += '\n';
    sink.flushWhenFull();
    if (!exact || controls) csvWarnings(record, number);
  }

  void jsonRow(const SolventRecord& record) {
    std::string& out = sink.buffer;
    out += report.matches == 1 ? "[\n  {" : ",\n  {";
    bool first = true;
    for (int column : columns) {
      if (!first) out += ", ";
      first = false;
      out += '"';
      out += jsonKey(column, choice.units);
      out += "\": ";
      if (column < 2) {
        makeCell(record, column, false, false);
        appendJsonString(out, cell);
        continue;
      }
      if (column >= propertyColumns) {
        const bool known = makeCell(record, column, false, false);
        if (!known) out += "null";
        else if (isNumberColumn(column - propertyColumns) && cell != "?") out += cell;
        else appendJsonString(out, cell);
        continue;
      }
      ValueText text = valueText(valueOf(record, column - 2), propertyAt(column - 2), choice.units, false);
      if (text.kind == ValueText::unrecorded) out += "null";
      else if (text.kind == ValueText::number) out += text.text;
      else appendJsonString(out, text.text);  // "NaN", "inf": visible, and not null
    }
    out += '}';
    sink.flushWhenFull();
  }
};

// The columns a narrow table keeps: the name, the formula, those the criteria and the
// order name.
std::vector<int> namedColumns(const QueryCriteria& query, const std::optional<SortOrder>& order) {
  std::vector<int> columns = {nameColumn, formulaColumn};
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    const bool named = query.criteria.ranges[static_cast<size_t>(index)].active ||
                       query.mustBeKnown[static_cast<size_t>(index)] || (order && order->column == 2 + index);
    if (named) columns.push_back(2 + index);
  }
  // And the extension's columns its filters name.
  const ExtensionFilter& filter = query.extensionFilter;
  auto add = [&](const std::string& name) {
    for (int column = propertyColumns; column < columnCount; ++column) {
      if (columnName(column) == name && std::find(columns.begin(), columns.end(), column) == columns.end()) {
        columns.push_back(column);
      }
    }
  };
  for (size_t k = 0; k < solventdb::extensionValues.size(); ++k) {
    if (filter.min[k] || filter.max[k]) add(solventdb::extensionValues[k].column);
  }
  if (filter.near) {
    for (const char* name : {"hansen_d_mpa05", "hansen_p_mpa05", "hansen_h_mpa05"}) add(name);
  }
  if (!filter.ichClasses.empty()) add("ich_class");
  if (!filter.iarcGroups.empty()) add("iarc_group");
  if (!filter.hazards.empty() || !filter.withoutHazards.empty()) add("ghs_h_codes");
  if (!filter.chem21Classes.empty()) add("chem21_class");
  if (!filter.nfpa30Classes.empty()) add("nfpa30_class");
  if (order && order->column >= propertyColumns) add(columnName(order->column));
  return columns;
}

size_t tableWidth(const Writer& writer, const std::vector<int>& columns) {
  size_t width = writer.marks ? 3 : 0;
  for (int column : columns) width += writer.widths[static_cast<size_t>(column)] + 2;
  return width - 2;
}

// After the run: a range that let through only what it could not test.
void noteUnknownOnlyRanges(const QueryCriteria& query, const std::array<int, solventdb::propertyCount>& known,
                           QueryReport& report) {
  if (report.matches == 0) return;
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    if (!query.criteria.ranges[static_cast<size_t>(index)].active || known[static_cast<size_t>(index)] > 0) continue;
    std::string note = optionName(index) + " " + query.givenRanges[static_cast<size_t>(index)] + ": no solvent listed records a " +
                       propertyAt(index).name + " in this range; " +
                       (report.matches == 1 ? std::string("the one listed does not record it")
                                            : "all " + std::to_string(report.matches) + " listed do not record it") +
                       " (--known leaves such solvents out)";
    if (!unitsOf(index).empty()) note += std::string("; a bound without a unit is in ") + unitsOf(index)[0].symbol;
    report.notes.push_back(note);
  }
}

}  // namespace

QueryCriteria queryCriteria(const QueryOptions& options, const SynonymList* synonyms) {
  QueryCriteria query;
  if (options.name) query.fieldTexts[0] = toCodePage(*options.name, "name");
  if (options.formula) query.fieldTexts[1] = toCodePage(*options.formula, "formula");
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    if (const auto& given = options.ranges[static_cast<size_t>(index)]) takeRange(*given, index, query);
  }
  query.criteria = solventdb::buildCriteria(query.fieldTexts);
  checkBounds(options, query);
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    const size_t k = static_cast<size_t>(index);
    query.mustBeKnown[k] = options.knownFor[k] || (options.knownForAll && query.criteria.ranges[k].active);
  }
  query.criteriaBesidesName = query.criteria;
  query.criteriaBesidesName.nameActive = false;
  if (synonyms && options.name) query.namesBySynonym = namesForSynonym(*synonyms, *options.name);
  return query;
}

std::optional<int> columnNamed(std::string_view given) {
  // Column names are lower case; one typed in another case is the same column.
  const std::string lowered = common::lowerAscii(std::string(given));
  const std::string_view text = lowered;
  for (int column = 0; column < columnCount; ++column) {
    if (text == columnName(column)) return column;
    if (column >= 2 && column < propertyColumns && text == propertyAt(column - 2).option) return column;
  }
  for (size_t k = 0; k < extensionRangeOptions.size(); ++k) {
    if (text == extensionRangeOptions[k]) return columnNamed(solventdb::extensionValues[k].column);
  }
  return std::nullopt;
}

std::vector<int> columnList(const std::string& text, const char* option, bool propertiesOnly) {
  std::vector<int> columns;
  if (!propertiesOnly && common::lowerAscii(trimBlanks(text)) == "all") {
    for (int column = 0; column < columnCount; ++column) columns.push_back(column);
    return columns;
  }
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string name = trimBlanks(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    std::optional<int> column = columnNamed(name);
    // The ten properties alone: the data tool's own fields need their value by their range.
    if (!column || (propertiesOnly && (*column < 2 || *column >= 2 + solventdb::propertyCount))) {
      std::string known = propertiesOnly ? "" : "name, formula";
      for (const Property& property : solventdb::properties) known += (known.empty() ? "" : ", ") + std::string(property.option);
      throw UsageError(std::string("--") + option + ": no column \"" + name + "\" (" + known + ")");
    }
    if (std::find(columns.begin(), columns.end(), *column) == columns.end()) columns.push_back(*column);
    if (comma == std::string::npos) return columns;
    start = comma + 1;
  }
}

namespace {

// A solvent the criteria's name misses, named by one of its synonyms, under the other criteria.
bool matchesBySynonym(const SolventRecord& record, const QueryCriteria& query) {
  return !query.namesBySynonym.empty() &&
         std::find(query.namesBySynonym.begin(), query.namesBySynonym.end(), record.name) != query.namesBySynonym.end() &&
         solventdb::matchesCriteria(record, query.criteriaBesidesName);
}

bool recordsWhatMustBeKnown(const SolventRecord& record, const QueryCriteria& query) {
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    if (query.mustBeKnown[static_cast<size_t>(index)] && !isKnown(valueOf(record, index))) return false;
  }
  return true;
}

}  // namespace

bool readsTheNameAlone(const solventdb::SearchCriteria& criteria) {
  return criteria.nameActive && !criteria.formulaActive &&
         std::none_of(criteria.ranges.begin(), criteria.ranges.end(), [](const auto& range) { return range.active; });
}

bool needsKnownValues(const QueryCriteria& query) {
  return std::find(query.mustBeKnown.begin(), query.mustBeKnown.end(), true) != query.mustBeKnown.end();
}

bool matchesQuery(const SolventRecord& record, const QueryCriteria& query) {
  if (!solventdb::matchesCriteria(record, query.criteria) && !matchesBySynonym(record, query)) return false;
  return !needsKnownValues(query) || recordsWhatMustBeKnown(record, query);
}

bool matchesQuery(const SolventRecord& record, const solventdb::RecordExtension& extension, const QueryCriteria& query) {
  return matchesQuery(record, query) && matchesExtension(extension, query.extensionFilter);
}

namespace {

// The extension of the record fetched last, and whether it matches.
[[gnu::noinline]] bool fetchAndMatchExtension(const RecordSource& source, const QueryCriteria& query,
                                              solventdb::RecordExtension& extension) {
  if (source.database) {
    extension = solventdb::decodeExtension(solventdb::lastFetchedBytes(*source.database)).value_or(solventdb::RecordExtension{});
  } else if (source.fetchExtension) {
    source.fetchExtension(extension);
  }
  return matchesExtension(extension, query.extensionFilter);
}

// Where a formula holds the text in any case; npos for nowhere.
size_t findIgnoringCase(std::string_view formula, std::string_view text) {
  const auto same = [](char a, char b) { return common::lowerAscii(a) == common::lowerAscii(b); };
  const auto at = std::search(formula.begin(), formula.end(), text.begin(), text.end(), same);
  return at == formula.end() ? std::string_view::npos : static_cast<size_t>(at - formula.begin());
}

void noteFound(FoundSolvents& found, std::string_view text, std::string_view storedName) {
  if (found.count++ == 0) found.text = text;
  if (found.names.size() < FoundSolvents::namesKept) found.names.emplace_back(storedName);
}

void noteFound(FoundSolvents& found, std::string_view text, const SolventRecord& record) {
  noteFound(found, text, record.name);
}

// A name's text that reads as a formula: whether this formula (as stored, 12 bytes) is the
// first of its Hill formulas found, or the one found already.
void watchNameAsFormula(NameWatch& watch, std::string_view storedFormula, std::string_view storedName) {
  const std::string written = common::trimTrailingSpaces(storedFormula);
  for (const std::string& formula : watch.formulas) {
    if (written != formula) continue;
    if (watch.asFormula.count == 0 || watch.asFormula.text == formula) noteFound(watch.asFormula, formula, storedName);
    return;
  }
}

void watchFormula(FormulaWatch& watch, const SolventRecord& record, bool matched) {
  const std::string_view formula = record.formula;
  watch.held = matched || formula.find(watch.text) != std::string_view::npos;
  if (watch.held) return;
  if (watch.inAnotherCase) {
    const size_t at = findIgnoringCase(formula, watch.text);
    if (at != std::string_view::npos) noteFound(watch.otherCase, formula.substr(at, watch.text.size()), record);
  }
  if (watch.hillOrders.empty()) return;
  const std::string written = common::trimTrailingSpaces(formula);
  for (FormulaWatch::HillOrder& order : watch.hillOrders) {
    if (written == order.hill) noteFound(order.found, order.hill, record);
  }
}

std::string_view storedNameOf(const unsigned char* bytes) {
  return {reinterpret_cast<const char*>(bytes) + solventdb::nameOffset, solventdb::nameLength};
}

std::string_view storedFormulaOf(const unsigned char* bytes) {
  return {reinterpret_cast<const char*>(bytes) + solventdb::formulaOffset, solventdb::formulaLength};
}

void watchName(NameWatch& watch, const SolventRecord& record, bool matched) {
  watch.held = matched || (!watch.nameIsAll && solventdb::matchesCriteria(record, watch.nameAlone));
  if (watch.held) return;
  watch.nearest.considerName(record.name);
  if (!watch.formulas.empty()) watchNameAsFormula(watch, record.formula, record.name);
}

}  // namespace

bool listedForAnUnknown(const SolventRecord& record, const QueryCriteria& query) {
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    if (query.criteria.ranges[static_cast<size_t>(index)].active && valueOf(record, index) == solventdb::missingValue) return true;
  }
  return false;
}

SortOrder parseSortOrder(const std::string& text) {
  SortOrder order;
  std::string column = text;
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    column = text.substr(0, colon);
    std::string direction = common::lowerAscii(text.substr(colon + 1));
    if (direction != "desc" && direction != "asc") {
      throw UsageError("--sort: \"" + direction + "\" is neither asc nor desc");
    }
    order.descending = direction == "desc";
  }
  std::optional<int> found = columnNamed(column);
  if (!found) {
    std::string known = "name, formula";
    for (const Property& property : solventdb::properties) known += std::string(", ") + property.option;
    throw UsageError("--sort: no column \"" + column + "\" (" + known + ")");
  }
  order.column = *found;
  return order;
}

void OutputSink::flush() {
  if (!buffer.empty()) write(buffer);
  buffer.clear();
}

QueryReport runQuery(const QueryCriteria& query, const std::optional<SortOrder>& order, const OutputChoice& choice,
                     const RecordSource& source, OutputSink& sink, const std::string& tableName) {
  QueryReport report;
  SolventRecord record;
  solventdb::RecordExtension extension;
  // The usual query: the form's criteria and nothing of the record besides.
  const bool criteriaAlone = query.namesBySynonym.empty() && !needsKnownValues(query);
  // With the form's criteria alone, a record's name and formula are looked at in its
  // bytes, and the rest decoded only for a record whose name and formula both hold theirs.
  const bool bytesFirst =
      criteriaAlone && source.database && (query.criteria.nameActive || query.criteria.formulaActive);
  const FieldFinder nameFinder = FieldFinder::forName(bytesFirst ? query.criteria.nameSubstring : std::string());
  const FieldFinder formulaFinder = FieldFinder::forFormula(bytesFirst ? query.criteria.formulaSubstring : std::string());
  solventdb::SearchCriteria rangesAlone = query.criteria;  // what is left once both finders hold
  rangesAlone.nameActive = rangesAlone.formulaActive = false;
  // Fetches the record n, and its extension when the record matches without it; whether
  // both match. The first walk shows each record to the source's watches.
  bool firstWalk = true;
  const bool nameAsFormula = source.nameWatch && !source.nameWatch->formulas.empty();
  auto fetchAndMatch = [&](int n) __attribute__((always_inline)) {
    if (bytesFirst) {
      const unsigned char* bytes = solventdb::fetchRecordBytes(*source.database, static_cast<int16_t>(n));
      const bool nameHolds = nameFinder.holds(bytes);
      if (NameWatch* watch = firstWalk ? source.nameWatch : nullptr; watch && !watch->held) {
        // The criteria's own name: a name holds it or is a candidate.
        watch->held = nameHolds;
        if (!nameHolds) {
          watch->nearest.considerName(storedNameOf(bytes));
          if (nameAsFormula) watchNameAsFormula(*watch, storedFormulaOf(bytes), storedNameOf(bytes));
        }
      }
      if (FormulaWatch* watch = firstWalk ? source.formulaWatch : nullptr; watch && !watch->held) {
        solventdb::decodeRecordInto(bytes, record);
        watchFormula(*watch, record, false);
      }
      if (!nameHolds || !formulaFinder.holds(bytes)) return false;
      solventdb::decodeRecordInto(bytes, record);
      return solventdb::matchesCriteria(record, rangesAlone) && fetchAndMatchExtension(source, query, extension);
    }
    if (source.database) {
      solventdb::fetchRecordInto(*source.database, static_cast<int16_t>(n), record);
    } else {
      source.fetch(n, record);
    }
    bool matched = criteriaAlone ? solventdb::matchesCriteria(record, query.criteria) : matchesQuery(record, query);
    if (matched) matched = fetchAndMatchExtension(source, query, extension);
    if (firstWalk && source.nameWatch && !source.nameWatch->held) watchName(*source.nameWatch, record, matched);
    if (firstWalk && source.formulaWatch && !source.formulaWatch->held) watchFormula(*source.formulaWatch, record, matched);
    return matched;
  };
  std::vector<HeldRecord> sorted;
  if (order) {
    for (int n = 1; n <= source.count; ++n) {
      if (fetchAndMatch(n)) {
        sorted.push_back(held(record, extension));
        sorted.back().number = n;
      }
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const HeldRecord& a, const HeldRecord& b) { return heldBefore(a, b, *order); });
    firstWalk = false;
  }
  // Visits every match in its order, with its record number.
  auto forEachMatch = [&](auto visit) {
    if (order) {
      for (const HeldRecord& kept : sorted) {
        unpack(kept, record, extension);
        visit(record, kept.number);
      }
      return;
    }
    for (int n = 1; n <= source.count; ++n) {
      if (fetchAndMatch(n)) visit(record, n);
    }
    firstWalk = false;
  };

  Writer writer{query, choice, sink, tableName, report, choice.columns, {}, false, {}};
  writer.extension = &extension;
  if (writer.columns.empty()) {
    // The program's columns, and those of the data tool's fields the criteria name.
    for (int column = 0; column < propertyColumns; ++column) writer.columns.push_back(column);
    for (int column : namedColumns(query, order)) {
      if (column >= propertyColumns) writer.columns.push_back(column);
    }
  }
  std::array<int, solventdb::propertyCount> known{};
  auto count = [&](const SolventRecord& match) {
    ++report.matches;
    for (int index = 0; index < solventdb::propertyCount; ++index) known[static_cast<size_t>(index)] += isKnown(valueOf(match, index));
  };

  switch (choice.format) {
    case Format::table: {
      writer.measureHeads();
      forEachMatch([&](const SolventRecord& match, int) {
        count(match);
        writer.measure(match);
      });
      if (choice.columns.empty() && choice.width > 0 && tableWidth(writer, writer.columns) > static_cast<size_t>(choice.width)) {
        writer.columns = namedColumns(query, order);
      }
      writer.tableHead();
      forEachMatch([&](const SolventRecord& match, int) { writer.tableRow(match); });
      if (writer.marks) {
        sink.buffer += "? listed only because a value the criteria name is not recorded (--known leaves it out)\n";
      }
      break;
    }
    case Format::csv:
      writer.csvHead();
      forEachMatch([&](const SolventRecord& match, int n) {
        count(match);
        writer.csvRow(match, n);
      });
      break;
    case Format::json:
      forEachMatch([&](const SolventRecord& match, int) {
        count(match);
        writer.jsonRow(match);
      });
      sink.buffer += report.matches == 0 ? "[]\n" : "\n]\n";
      break;
  }
  sink.flush();
  noteUnknownOnlyRanges(query, known, report);
  return report;
}

std::string queryText(const std::vector<SolventRecord>& records, const QueryCriteria& query,
                      const std::optional<SortOrder>& order, const OutputChoice& choice, QueryReport* report) {
  std::string text;
  OutputSink sink{[&](std::string_view bytes) { text += bytes; }, {}};
  RecordSource source;
  source.count = static_cast<int>(records.size());
  source.fetch = [&](int n, SolventRecord& into) { into = records[static_cast<size_t>(n - 1)]; };
  QueryReport made = runQuery(query, order, choice, source, sink, "table");
  if (report) *report = made;
  return text;
}

std::string queryText(const std::vector<SolventRecord>& records, const std::vector<solventdb::RecordExtension>& extensions,
                      const QueryCriteria& query, const std::optional<SortOrder>& order, const OutputChoice& choice) {
  std::string text;
  OutputSink sink{[&](std::string_view bytes) { text += bytes; }, {}};
  RecordSource source;
  source.count = static_cast<int>(records.size());
  int fetched = 0;
  source.fetch = [&](int n, SolventRecord& into) {
    into = records[static_cast<size_t>(n - 1)];
    fetched = n;
  };
  source.fetchExtension = [&](solventdb::RecordExtension& into) { into = extensions[static_cast<size_t>(fetched - 1)]; };
  runQuery(query, order, choice, source, sink, "table");
  return text;
}

}  // namespace tools
