#include "tools/csv_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/byte_lanes.h"
#include "tools/tool_error.h"

namespace tools {

namespace {

[[noreturn]] void failAt(const CsvReader& reader, size_t column, const std::string& what) {
  throw ToolError(reader.fileName + ", line " + std::to_string(reader.line) + ", column " +
                  std::to_string(column) + ": " + what);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isBlankLine(std::string_view text) {
  for (char c : text) {
    if (!isBlank(c)) return false;
  }
  return true;
}

void checkFieldByte(const CsvReader& reader, char byte, size_t column) {
  if (byte == '\0') failAt(reader, column, "a zero byte, which no text can hold");
  if (byte == '\r') failAt(reader, column, "a carriage return that does not end the line");
}

using common::Bytes16;

// Where the first byte from `at` on that `marks` picks out is, or text.size(). The line
// lies within the reader's bytes, so 16 bytes are read at once while they stay inside
// those (what lies past the line's end is not the field's).
template <typename Marks>
size_t findMarked(const CsvReader& reader, std::string_view text, size_t at, Marks marks) {
  const char* const bytesEnd = reader.bytes.data() + reader.bytes.size();
  for (; at < text.size(); at += 16) {
    const char* const from = text.data() + at;
    Bytes16 lanes;
    if (bytesEnd - from >= 16) {
      lanes = common::load16(from);
    } else {
      std::array<char, 16> last{};
      std::memcpy(last.data(), from, static_cast<size_t>(bytesEnd - from));
      lanes = common::load16(last.data());
    }
    const size_t lane = common::firstNonzeroLane(reinterpret_cast<Bytes16>(marks(lanes)));
    if (lane < 16) return std::min(at + lane, text.size());
  }
  return text.size();
}

// The bytes a quoted field's text stops at: its closing quote, or a fault.
auto endsQuotedPart(Bytes16 c) { return (c == '"') | (c == '\0') | (c == '\r'); }
// The bytes a field not in quotes stops at: its comma, or a fault.
auto endsPlainField(Bytes16 c) { return (c == ',') | (c == '"') | (c == '\0') | (c == '\r'); }

// A field in quotes, from its opening quote; `at` is left after the closing one.
void readQuoted(const CsvReader& reader, std::string_view text, size_t& at, size_t column, std::string& field) {
  ++at;  // the opening quote
  for (;;) {
    const size_t stop = findMarked(reader, text, at, endsQuotedPart);
    // A fault before the closing quote; with no closing quote, that is the fault told.
    if (stop == text.size() || (text[stop] != '"' && text.find('"', stop) == std::string_view::npos)) {
      failAt(reader, column, "the quoted field is not closed on its line (no value can hold a line break)");
    }
    checkFieldByte(reader, text[stop], column);
    field.append(text.substr(at, stop - at));
    at = stop + 1;
    if (at < text.size() && text[at] == '"') {
      field += '"';
      ++at;
      continue;
    }
    break;
  }
  if (at < text.size() && text[at] != ',') failAt(reader, column, "text after the closing quote of the field");
}

// A field not in quotes; `at` is left on the comma after it or at the end.
void readPlain(const CsvReader& reader, std::string_view text, size_t& at, size_t column, std::string& field) {
  const size_t end = findMarked(reader, text, at, endsPlainField);
  if (end < text.size() && text[end] != ',') {
    if (text[end] == '"') {
      failAt(reader, column,
             "a quote inside a field that does not start with one (put the whole field in quotes "
             "and double the quote)");
    }
    checkFieldByte(reader, text[end], column);
  }
  size_t first = at, last = end;
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  field.assign(text.substr(first, last - first));
  at = end;
}

void checkWidth(CsvReader& reader, size_t fields) {
  if (reader.width == 0) {
    reader.width = fields;
  } else if (fields < reader.width) {
    failAt(reader, fields + 1,
           "the line ends after " + std::to_string(fields) + " fields, but the header has " +
               std::to_string(reader.width));
  } else if (fields > reader.width) {
    failAt(reader, reader.width + 1, "a field beyond the header's " + std::to_string(reader.width) + " columns");
  }
}

// The next line that is not blank, without its line end; false at the end of the text.
bool nextLine(CsvReader& reader, std::string_view& text) {
  while (reader.at < reader.bytes.size()) {
    size_t end = reader.bytes.find('\n', reader.at);
    if (end == std::string_view::npos) end = reader.bytes.size();
    text = reader.bytes.substr(reader.at, end - reader.at);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    reader.at = end + 1;
    ++reader.line;
    if (!isBlankLine(text)) return true;
  }
  return false;
}

}  // namespace

CsvReader startCsv(std::string_view bytes, std::string fileName) {
  CsvReader reader;
  reader.bytes = bytes;
  reader.fileName = std::move(fileName);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") reader.at = 3;
  return reader;
}

bool readCsvRow(CsvReader& reader, CsvRow& row) {
  std::string_view text;
  if (!nextLine(reader, text)) return false;
  row.line = reader.line;
  size_t count = 0;
  for (size_t at = 0;;) {
    if (count == row.fields.size()) row.fields.emplace_back();
    std::string& field = row.fields[count];
    field.clear();
    ++count;
    if (at < text.size() && text[at] == '"') {
      readQuoted(reader, text, at, count, field);
    } else {
      readPlain(reader, text, at, count, field);
    }
    if (at >= text.size()) break;
    ++at;  // the comma
    // A row far wider than the header stops here, not at the end of its line.
    if (reader.width != 0 && count > reader.width) break;
  }
  checkWidth(reader, count);
  row.fields.resize(count);
  return true;
}

}  // namespace tools
