#include "tools/solvent_csv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "common/cp437.h"
#include "common/plain_text.h"
#include "common/utf8.h"
#include "solventdb/record_layout.h"
#include "tools/csv_reader.h"
#include "tools/extension_csv.h"
#include "tools/number_text.h"
#include "tools/table_rules.h"
#include "tools/tool_error.h"
#include "tools/value_text.h"

namespace tools {

using common::lowerAscii;
using common::trimBlanks;
using common::trimTrailingSpaces;
using solventdb::SolventRecord;

namespace {

enum class CellKind { name, formula, number, celsius, solubility };

struct ColumnRule {
  CellKind kind;
  const char* label;                     // for messages
  const solventdb::Property* property;  // nothing for the two texts
};

constexpr CellKind kindOf(const solventdb::Property& property) {
  if (property.isTemperature) return CellKind::celsius;
  if (property.index == solventdb::solubilityIndex) return CellKind::solubility;
  return CellKind::number;
}

// In the order of csvColumns.
constexpr std::array<ColumnRule, csvColumnCount> makeColumnRules() {
  std::array<ColumnRule, csvColumnCount> rules{};
  rules[0] = {CellKind::name, "name", nullptr};
  rules[1] = {CellKind::formula, "formula", nullptr};
  for (const solventdb::Property& property : solventdb::properties)
    rules[2 + static_cast<size_t>(property.index)] = {kindOf(property), property.name, &property};
  return rules;
}

constexpr std::array<ColumnRule, csvColumnCount> columnRules = makeColumnRules();

// "heat of vaporization" in "cal/mol" is "heat_of_vaporization_cal_mol".
std::string columnName(const ColumnRule& rule) {
  std::string name = rule.label;
  if (rule.property && *rule.property->unit) name += std::string(" ") + rule.property->unit;
  for (char& c : name) {
    if (c == ' ' || c == '/') c = '_';
  }
  return lowerAscii(name);
}

// A cell's text for a message: quoted, and cut when long.
std::string quoteCell(std::string_view cell) {
  constexpr size_t shown = 40;
  if (cell.size() <= shown) return "\"" + std::string(cell) + "\"";
  size_t cut = shown;
  while (cut > 0 && (static_cast<unsigned char>(cell[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(cell.substr(0, cut)) + "...\"";
}

std::string hexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
  return text;
}

std::string codePointName(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

// Characters before byte `at`, counting from 1.
size_t characterNumber(std::string_view text, size_t at) {
  size_t number = 1;
  for (size_t k = 0; k < at && k < text.size(); ++k) {
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) ++number;
  }
  return number;
}

// Where a cell stands, for messages.
struct CellPlace {
  const std::string& fileName;
  int line;
  int column;          // in the file, counting from 1
  const char* header;  // the column's name
  std::string text() const {
    return fileName + ", line " + std::to_string(line) + ", column " + std::to_string(column) +
           " (" + header + ")";
  }
};

[[noreturn]] void failAt(const std::string& place, const std::string& what) { throw ToolError(place + ": " + what); }

[[noreturn]] void failAt(const CellPlace& place, const std::string& what) { failAt(place.text(), what); }

// Control characters would be stored as bytes that show as symbols; the file writes those
// symbols as their own characters, so a raw control character is a mistake.
void rejectControlCharacters(std::string_view cell, const CellPlace& place) {
  for (size_t k = 0; k < cell.size(); ++k) {
    auto byte = static_cast<unsigned char>(cell[k]);
    if (byte < 0x20 || byte == 0x7F) {
      failAt(place, "the control character " + codePointName(byte) + " (character " +
                        std::to_string(characterNumber(cell, k)) + ") cannot be stored");
    }
  }
}

std::string textCell(const std::string& cell, int width, const CellPlace& place) {
  // Printable ASCII, the usual cell, is its own code page 437 text: only its length to check.
  const bool plainAscii = std::all_of(cell.begin(), cell.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (plainAscii) {
    size_t length = cell.size();
    while (length > 0 && cell[length - 1] == ' ') --length;
    if (length <= static_cast<size_t>(width)) {
      std::string stored(static_cast<size_t>(width), ' ');
      std::copy(cell.begin(), cell.begin() + static_cast<std::ptrdiff_t>(length), stored.begin());
      return stored;
    }
  }
  rejectControlCharacters(cell, place);
  size_t bad = 0;
  std::optional<std::string> converted = common::utf8ToCp437(cell, &bad);
  if (!converted) {
    std::string where = " (character " + std::to_string(characterNumber(cell, bad)) + ")";
    std::optional<common::Utf8Character> decoded = common::decodeUtf8At(cell, bad);
    if (!decoded) {
      failAt(place, "the byte " + hexByte(bad < cell.size() ? static_cast<unsigned char>(cell[bad]) : 0) +
                        where + " is not valid UTF-8");
    }
    failAt(place, "the character \"" + cell.substr(bad, decoded->length) + "\" (" +
                      codePointName(decoded->ch) + ")" + where +
                      " is not in code page 437");
  }
  if (std::optional<size_t> control = firstControlByte(*converted)) {
    // One character makes one byte, so the byte's offset counts the characters.
    size_t at = 0;
    for (size_t k = 0; k < *control; ++k) at += static_cast<size_t>(common::decodeUtf8At(cell, at)->length);
    std::optional<common::Utf8Character> ch = common::decodeUtf8At(cell, at);
    failAt(place, "the character \"" + cell.substr(at, ch->length) + "\" (" + codePointName(ch->ch) +
                      ", character " + std::to_string(*control + 1) + ") is stored as the control byte " +
                      hexByte(static_cast<unsigned char>((*converted)[*control])) +
                      ", which the screen would act on");
  }
  std::string stored = trimTrailingSpaces(*converted);
  if (stored.size() > static_cast<size_t>(width)) {
    failAt(place, "the text is " + std::to_string(stored.size()) +
                      " bytes long in code page 437; at most " + std::to_string(width) + " fit");
  }
  stored.resize(static_cast<size_t>(width), ' ');
  return stored;
}

// Characters that look like a blank or a minus sign in a number but are neither.
const char* lookAlikeName(char32_t ch) {
  switch (ch) {
    case 0x00A0: return "a no-break space";
    case 0x202F: return "a narrow no-break space";
    case 0x2007: return "a figure space";
    case 0x2009: return "a thin space";
    case 0x2212: return "a minus sign (write -)";
    case 0x2013: return "an en dash (write -)";
    default: return nullptr;
  }
}

// What makes a cell no number, when the reason is a character that is hard to see, or a
// comma written as the decimal point or between the thousands.
std::string whyNoNumber(const std::string& cell) {
  if (cell.find(',') != std::string::npos && cell.find_first_of("0123456789") != std::string::npos) {
    return ": it holds a comma (write the decimal point as . and no thousands separator)";
  }
  for (size_t at = 0; at < cell.size();) {
    std::optional<common::Utf8Character> ch = common::decodeUtf8At(cell, at);
    if (!ch) return {};
    if (ch->ch >= 0x80) {
      const char* name = lookAlikeName(ch->ch);
      return std::string(": it holds ") + (name ? name : "the character") + " (" + codePointName(ch->ch) +
             ", character " + std::to_string(characterNumber(cell, at)) + ")";
    }
    at += static_cast<size_t>(ch->length);
  }
  return {};
}

float checkedValue(ParsedNumber parsed, const std::string& cell, const std::string& place) {
  if (parsed.status == NumberStatus::notANumber) {
    failAt(place, quoteCell(cell) + " is not a number" + whyNoNumber(cell));
  }
  if (parsed.status == NumberStatus::outOfRange) {
    failAt(place, quoteCell(cell) + " is beyond the range of single precision");
  }
  if (parsed.value == solventdb::missingValue) {
    failAt(place, quoteCell(cell) +
                      " would be stored as -1, which the program reads as a value not recorded "
                      "(leave the cell empty for that)");
  }
  return parsed.value;
}

}  // namespace

float storedNumberCell(const std::string& cell, bool celsius, const std::string& place) {
  if (trimBlanks(cell).empty()) return solventdb::missingValue;
  return checkedValue(celsius ? parseCelsius(cell) : parseStoredNumber(cell), cell, place);
}

namespace {

float solubilityCell(const std::string& cell, const CellPlace& place) {
  // A code as a digit, the usual cell, needs no words.
  if (cell.size() == 1 && cell[0] >= '1' && cell[0] <= '5') return static_cast<float>(cell[0] - '0');
  std::string word = lowerAscii(trimBlanks(cell));
  for (int code = 1; code <= 5; ++code) {
    if (word == solubilityWord(code)) return static_cast<float>(code);
  }
  ParsedNumber parsed = parseStoredNumber(cell);
  if (parsed.status == NumberStatus::ok && parsed.value != solventdb::missingValue) return parsed.value;
  if (parsed.status == NumberStatus::notANumber) {
    std::string words;
    for (int code = 1; code <= 5; ++code) words += (code > 1 ? ", " : "") + solubilityWord(code);
    failAt(place, quoteCell(cell) + " is neither a code 1 to 5 nor one of " + words);
  }
  return checkedValue(parsed, cell, place.text());
}

float valueCell(const std::string& cell, const ColumnRule& rule, const CellPlace& place) {
  if (cell.find_first_not_of(" \t") == std::string::npos) return solventdb::missingValue;
  if (rule.kind == CellKind::solubility) return solubilityCell(cell, place);
  // The place's words are made only for a message.
  const bool celsius = rule.kind == CellKind::celsius;
  const ParsedNumber parsed = celsius ? parseCelsius(cell) : parseStoredNumber(cell);
  if (parsed.status == NumberStatus::ok && parsed.value != solventdb::missingValue) return parsed.value;
  return storedNumberCell(cell, celsius, place.text());
}

// A header of one field holding semicolons or tabs comes from a program set to another
// separator: said before the lines' widths are compared.
void checkSeparator(const CsvRow& header, const std::string& fileName) {
  if (header.fields.size() != 1) return;
  for (auto [separator, name] : {std::pair{';', "semicolon"}, std::pair{'\t', "tab"}}) {
    if (header.fields[0].find(separator) == std::string::npos) continue;
    throw ToolError(fileName + ", line " + std::to_string(header.line) + ": the header has no comma; the file looks " +
                    name + "-separated (save it with commas between the fields)");
  }
}

// The file column of each column, 0 for a property column the file leaves out. Notes name
// the columns left out and those not used.
std::array<int, csvColumnCount> locateColumns(const CsvRow& header, const std::string& fileName,
                                              std::vector<std::string>& notes) {
  std::array<int, csvColumnCount> located{};
  const std::vector<std::string>& names = header.fields;
  std::string headerPlace = fileName + ", line " + std::to_string(header.line);
  std::string unused;
  int unusedCount = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    bool known = false;
    for (size_t c = 0; c < csvColumnCount; ++c) {
      if (names[k] != csvColumns()[c]) continue;
      if (located[c] != 0) {
        throw ToolError(headerPlace + ", column " + std::to_string(k + 1) + ": the column \"" +
                        csvColumns()[c] + "\" appears again (first in column " +
                        std::to_string(located[c]) + ")");
      }
      located[c] = static_cast<int>(k + 1);
      known = true;
    }
    for (const std::string& column : extensionColumns()) known = known || names[k] == column;
    if (!known) {
      // A column in another case is a slip that would drop its values: it is refused.
      std::vector<std::string> knownColumns(csvColumns().begin(), csvColumns().end());
      knownColumns.insert(knownColumns.end(), extensionColumns().begin(), extensionColumns().end());
      for (const std::string& column : knownColumns) {
        if (lowerAscii(names[k]) != column) continue;
        throw ToolError(headerPlace + ", column " + std::to_string(k + 1) + ": the column " +
                        quoteCell(names[k]) + " is written \"" + column +
                        "\" (column names are lower case)");
      }
      unused += (unused.empty() ? "" : ", ") + quoteCell(names[k]);
      ++unusedCount;
    }
  }
  std::string missing;
  for (size_t c = 0; c < csvColumnCount; ++c) {
    if (located[c] != 0) continue;
    if (columnRules[c].property == nullptr) {
      throw ToolError(headerPlace + ": the header has no column \"" + csvColumns()[c] + "\"");
    }
    missing += (missing.empty() ? "" : ", ") + csvColumns()[c];
  }
  if (!missing.empty()) notes.push_back(fileName + ": no column " + missing + ": not recorded for any solvent");
  if (unusedCount > 0) {
    notes.push_back(fileName + (unusedCount == 1 ? ": the column " : ": the columns ") + unused +
                    (unusedCount == 1 ? " is not used" : " are not used"));
  }
  return located;
}

SolventRecord recordFromRow(const CsvRow& row, const std::array<int, csvColumnCount>& fileColumns,
                           const std::string& fileName, std::vector<std::string>& warnings) {
  const int line = row.line;
  const std::array<std::string, csvColumnCount>& columns = csvColumns();
  SolventRecord record;
  for (size_t c = 0; c < csvColumnCount; ++c) {
    const ColumnRule& rule = columnRules[c];
    if (fileColumns[c] == 0) continue;  // left out: not recorded
    const std::string& cell = row.fields[static_cast<size_t>(fileColumns[c] - 1)];
    CellPlace place{fileName, line, fileColumns[c], columns[c].c_str()};
    if (rule.kind == CellKind::name) {
      record.name = textCell(cell, solventdb::nameLength, place);
    } else if (rule.kind == CellKind::formula) {
      record.formula = textCell(cell, solventdb::formulaLength, place);
    } else {
      record.*rule.property->member = valueCell(cell, rule, place);
    }
  }
  // The texts' errors were refused above with their characters named; what is left is
  // a value, as a temperature below absolute zero.
  for (const Finding& error : recordErrors(record)) {
    const auto column = static_cast<size_t>(error.column);
    failAt(CellPlace{fileName, line, fileColumns[column], csvColumns()[column].c_str()}, error.text);
  }
  for (const Finding& warning : recordWarnings(record)) {
    const auto column = static_cast<size_t>(warning.column);
    CellPlace place{fileName, line, fileColumns[column], csvColumns()[column].c_str()};
    warnings.push_back(place.text() + ": " + warning.text);
  }
  return record;
}

std::string displayName(const SolventRecord& record) {
  return common::cp437ToUtf8(trimTrailingSpaces(record.name));
}

}  // namespace

const std::array<std::string, csvColumnCount>& csvColumns() {
  static const std::array<std::string, csvColumnCount> names = [] {
    std::array<std::string, csvColumnCount> made;
    for (size_t c = 0; c < csvColumnCount; ++c) made[c] = columnName(columnRules[c]);
    return made;
  }();
  return names;
}

ImportedTable importCsv(std::string_view bytes, const std::string& fileName) {
  CsvReader reader = startCsv(bytes, fileName);
  CsvRow row;
  if (!readCsvRow(reader, row)) throw ToolError(fileName + ", line 1: no header row");
  checkSeparator(row, fileName);
  ImportedTable table;
  const std::array<int, csvColumnCount> fileColumns = locateColumns(row, fileName, table.notes);
  const std::vector<int> extensionColumnPlaces = locateExtensionColumns(row.fields);
  // The line of each name, keyed by the record's own name: the records are reserved for
  // every line, so none moves while the table is read.
  table.records.reserve(std::min<size_t>(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1,
                                         static_cast<size_t>(maxRecords)));
  table.extensions.reserve(table.records.capacity());
  std::unordered_map<std::string_view, int> nameLines;
  nameLines.reserve(table.records.capacity());
  while (readCsvRow(reader, row)) {
    if (table.records.size() == static_cast<size_t>(maxRecords)) {
      throw ToolError(fileName + ", line " + std::to_string(row.line) + ": more than " + std::to_string(maxRecords) +
                      " solvents, which the program cannot count");
    }
    SolventRecord record = recordFromRow(row, fileColumns, fileName, table.warnings);
    table.extensions.push_back(
        extensionFromRow(row.fields, row.line, extensionColumnPlaces, record, fileName, table.warnings));
    table.records.push_back(std::move(record));
    const SolventRecord& kept = table.records.back();
    auto [first, added] = nameLines.emplace(kept.name, row.line);
    if (!added) {
      CellPlace place{fileName, row.line, fileColumns[0], csvColumns()[0].c_str()};
      table.warnings.push_back(place.text() + ": the name \"" + displayName(kept) + "\" is already on line " +
                               std::to_string(first->second));
    }
  }
  return table;
}

namespace {

struct RecordPlace {
  const std::string& fileName;
  size_t number;  // counting from 1
  const SolventRecord& record;
  std::string text() const {
    std::string name = trimTrailingSpaces(record.name);
    bool showable = !firstControlByte(name);
    std::string shown = showable && !name.empty() ? " (" + common::cp437ToUtf8(name) + ")" : "";
    return fileName + ", record " + std::to_string(number) + shown;
  }
  std::string text(const char* field) const { return text() + ", " + field; }
};

// Every byte has a character, so every text can be written; the bytes import refuses are
// named in a warning instead.
std::string exportText(const std::string& stored) { return common::cp437ToUtf8(trimTrailingSpaces(stored)); }

[[noreturn]] void failUnwritable(float value, const std::string& place) {
  std::string why = std::isnan(value)   ? "is NaN (not a number)"
                    : std::isinf(value) ? "is infinite"
                                        : "cannot be written as a Celsius temperature that "
                                          "imports as the same value";
  throw ToolError(place + ": the stored value " + why + "; nothing was written");
}

// An export must import as the same bytes: a value whose text does not is refused.
std::string exportValue(float value, const ColumnRule& rule, const RecordPlace& place) {
  ValueText text = valueText(value, *rule.property, Units::table, true);
  if (!text.exact) failUnwritable(value, place.text(rule.label));
  return text.text;
}

}  // namespace

std::string numberCellText(float value, bool celsius, const std::string& place) {
  if (value == solventdb::missingValue) return {};
  std::optional<std::string> text = celsius ? celsiusText(value) : shortestText(value);
  if (!text) failUnwritable(value, place);
  return *text;
}

namespace {

// The bytes that put a field in quotes wherever they are.
constexpr std::array<bool, 256> quotedFor = [] {
  std::array<bool, 256> quoted{};
  for (unsigned char c : {',', '"', '\r', '\n'}) quoted[c] = true;
  return quoted;
}();

bool needsQuotes(std::string_view field) {
  for (char c : field) {
    if (quotedFor[static_cast<unsigned char>(c)]) return true;
  }
  return !field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                            field.back() == ' ' || field.back() == '\t');
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field) {
  if (!needsQuotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string exportCsv(const std::vector<SolventRecord>& records, const std::string& fileName,
                      std::vector<std::string>& warnings) {
  return exportCsv(records, {}, fileName, warnings);
}

std::string exportCsv(const std::vector<SolventRecord>& records,
                      const std::vector<solventdb::RecordExtension>& extensions, const std::string& fileName,
                      std::vector<std::string>& warnings) {
  const bool extended = std::any_of(extensions.begin(), extensions.end(),
                                    [](const solventdb::RecordExtension& e) { return !solventdb::isEmpty(e); });
  std::string csv;
  for (size_t c = 0; c < csvColumnCount; ++c) csv += (c ? "," : "") + csvColumns()[c];
  if (extended) {
    for (const std::string& column : extensionColumns()) csv += "," + column;
  }
  csv += '\n';
  for (size_t n = 0; n < records.size(); ++n) {
    const SolventRecord& record = records[n];
    RecordPlace place{fileName, n + 1, record};
    for (const Finding& error : recordErrors(record)) {
      // A value no cell can carry (NaN, an infinity) stops the export below instead.
      warnings.push_back(place.text(csvColumns()[static_cast<size_t>(error.column)].c_str()) + ": " + error.text +
                         "; import refuses this row");
    }
    for (size_t c = 0; c < columnRules.size(); ++c) {
      const ColumnRule& rule = columnRules[c];
      std::string cell = rule.kind == CellKind::name      ? exportText(record.name)
                         : rule.kind == CellKind::formula ? exportText(record.formula)
                                                          : exportValue(record.*rule.property->member, rule, place);
      if (c) csv += ',';
      appendCsvField(csv, cell);
    }
    if (extended) {
      for (const std::string& cell : extensionCells(extensions[n], place.text())) {
        csv += ',';
        appendCsvField(csv, cell);
      }
    }
    csv += '\n';
  }
  return csv;
}

std::string tableBytes(const std::vector<SolventRecord>& records,
                       const std::vector<solventdb::RecordExtension>& extensions) {
  std::string bytes(records.size() * solventdb::recordSize, ' ');
  for (size_t n = 0; n < records.size(); ++n) {
    auto* record = reinterpret_cast<unsigned char*>(bytes.data()) + n * solventdb::recordSize;
    solventdb::encodeRecord(records[n], record);
    if (n < extensions.size() && !solventdb::isEmpty(extensions[n])) solventdb::encodeExtension(extensions[n], record);
  }
  return bytes;
}

}  // namespace tools
