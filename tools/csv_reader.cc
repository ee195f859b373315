#include "tools/csv_reader.h"

#include <array>
#include <cstring>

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

void checkPart(const CsvReader& reader, std::string_view part, size_t column) {
  if (part.find('\0') != std::string_view::npos || part.find('\r') != std::string_view::npos) {
    for (char byte : part) checkFieldByte(reader, byte, column);
  }
}

// A field in quotes, from its opening quote; `at` is left after the closing one. `clean`:
// the line holds no zero byte and no carriage return. The field is the text between the
// quotes, or, when it holds doubled quotes, `room` with each pair made one; whether it is
// `room`.
bool readQuoted(const CsvReader& reader, std::string_view text, size_t& at, size_t column, bool clean,
                std::string_view& field, std::string& room) {
  ++at;  // the opening quote
  bool inRoom = false;
  for (;;) {
    const size_t quote = text.find('"', at);
    if (quote == std::string_view::npos) {
      failAt(reader, column, "the quoted field is not closed on its line (no value can hold a line break)");
    }
    const std::string_view part = text.substr(at, quote - at);
    if (!clean) checkPart(reader, part, column);
    at = quote + 1;
    const bool doubled = at < text.size() && text[at] == '"';
    if (!doubled && !inRoom) {
      field = part;
      break;
    }
    if (!inRoom) room.clear();
    inRoom = true;
    room.append(part);
    if (!doubled) break;
    room += '"';
    ++at;
  }
  if (at < text.size() && text[at] != ',') failAt(reader, column, "text after the closing quote of the field");
  return inRoom;
}

// The bytes a field not in quotes stops at: its comma, or a fault.
constexpr std::array<bool, 256> endsPlainField = [] {
  std::array<bool, 256> ends{};
  for (unsigned char c : {',', '"', '\0', '\r'}) ends[c] = true;
  return ends;
}();

std::string_view withoutBlanks(std::string_view text, size_t first, size_t last) {
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// A field not in quotes; `at` is left on the comma after it or at the end.
std::string_view readPlain(const CsvReader& reader, std::string_view text, size_t& at, size_t column) {
  size_t end = at;
  while (end < text.size() && !endsPlainField[static_cast<unsigned char>(text[end])]) ++end;
  if (end < text.size() && text[end] != ',') {
    if (text[end] == '"') {
      failAt(reader, column,
             "a quote inside a field that does not start with one (put the whole field in quotes "
             "and double the quote)");
    }
    checkFieldByte(reader, text[end], column);
  }
  const std::string_view field = withoutBlanks(text, at, end);
  at = end;
  return field;
}

// A field not in quotes of a line with no zero byte and no carriage return, that ends
// before `firstQuote`, the line's first quote; `at` is left on the comma after it or at the
// end. False, with nothing read, for a field that holds the quote.
bool readPlainBeforeQuote(std::string_view text, size_t& at, size_t firstQuote, std::string_view& field) {
  const void* comma = std::memchr(text.data() + at, ',', text.size() - at);
  const size_t end = comma ? static_cast<size_t>(static_cast<const char*>(comma) - text.data()) : text.size();
  if (firstQuote < end) return false;
  field = withoutBlanks(text, at, end);
  at = end;
  return true;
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

bool readCsvFields(CsvReader& reader, CsvFields& row) {
  std::string_view text;
  if (!nextLine(reader, text)) return false;
  row.line = reader.line;
  // One look at the line for the bytes a field must be checked for, so that most fields
  // are found by their commas alone.
  const bool clean = text.find('\0') == std::string_view::npos && text.find('\r') == std::string_view::npos;
  const size_t firstQuote = text.find('"');
  size_t count = 0;
  bool anyInRoom = false;
  for (size_t at = 0;;) {
    if (count == row.fields.size()) {
      row.fields.emplace_back();
      row.inRoom.push_back(false);
    }
    if (count == row.room.size()) row.room.emplace_back();
    std::string_view& field = row.fields[count];
    row.inRoom[count] = false;
    ++count;
    if (at < text.size() && text[at] == '"') {
      row.inRoom[count - 1] = readQuoted(reader, text, at, count, clean, field, row.room[count - 1]);
      anyInRoom = anyInRoom || row.inRoom[count - 1];
    } else if (!clean || !readPlainBeforeQuote(text, at, firstQuote, field)) {
      field = readPlain(reader, text, at, count);
    }
    if (at >= text.size()) break;
    ++at;  // the comma
    // A row far wider than the header stops here, not at the end of its line.
    if (reader.width != 0 && count > reader.width) break;
  }
  checkWidth(reader, count);
  row.fields.resize(count);
  // The rooms are settled now: a field in one can point at it.
  if (anyInRoom) {
    for (size_t k = 0; k < count; ++k) {
      if (row.inRoom[k]) row.fields[k] = row.room[k];
    }
  }
  return true;
}

bool readCsvRow(CsvReader& reader, CsvRow& row) {
  if (!readCsvFields(reader, row.views)) return false;
  row.line = row.views.line;
  row.fields.resize(row.views.fields.size());
  for (size_t k = 0; k < row.fields.size(); ++k) row.fields[k].assign(row.views.fields[k]);
  return true;
}

}  // namespace tools
