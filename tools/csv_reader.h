#pragma once
// The one CSV reader of the data tool: a text already in memory, read one row at a time,
// each field with its line and column for messages. Quoting as RFC 4180 has it (a field
// in double quotes may hold commas and doubled quotes); lines end in LF or CR LF; a UTF-8
// byte order mark at the start is skipped; lines of nothing but blanks and tabs are
// skipped. A field not in quotes loses the blanks and tabs around it; a quoted one keeps
// what is between its quotes. Every row has as many fields as the first (the header).
// Memory stays bounded by the text and one row: rows are not kept.

#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CsvReader {
  std::string_view bytes;
  std::string fileName;  // for messages
  size_t at = 0;         // where the next line starts
  int line = 0;          // the line last read, counting from 1
  size_t width = 0;      // the fields of a row: the header's, once it is read
};

struct CsvRow {
  std::vector<std::string> fields;  // unquoted; field k stands in column k + 1
  int line = 0;
};

CsvReader startCsv(std::string_view bytes, std::string fileName);

// Reads the next row into `row`, reusing its strings; false at the end of the text.
// Throws ToolError naming the file, line and column of the first fault: a quote inside a
// field that does not start with one, text after a closing quote, a quoted field not
// closed on its line (no value of a solvent table can hold a line break), a carriage
// return or a zero byte inside a field, a row with more or fewer fields than the header.
bool readCsvRow(CsvReader& reader, CsvRow& row);

}  // namespace tools
