#include "tools/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_error.h"

namespace tools {
namespace {

struct ReadRow {
  std::vector<std::string> fields;
  int line;
  bool operator==(const ReadRow&) const = default;
};

std::vector<ReadRow> readAll(std::string_view bytes) {
  CsvReader reader = startCsv(bytes, "t.csv");
  std::vector<ReadRow> rows;
  for (CsvRow row; readCsvRow(reader, row);) rows.push_back({row.fields, row.line});
  return rows;
}

std::string faultOf(std::string_view bytes) {
  try {
    readAll(bytes);
  } catch (const ToolError& error) {
    return error.text;
  }
  return "no fault";
}

TEST(CsvReader, GivesEachRowsFieldsWithTheLineTheyStandOn) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<ReadRow> rows;
  };
  const Case cases[] = {
      {"plain", "a,b\n1,2\n", {{{"a", "b"}, 1}, {{"1", "2"}, 2}}},
      {"no last line end", "a,b\n1,2", {{{"a", "b"}, 1}, {{"1", "2"}, 2}}},
      {"CR LF and a byte order mark", "\xEF\xBB\xBF" "a,b\r\n1,2\r\n", {{{"a", "b"}, 1}, {{"1", "2"}, 2}}},
      {"blank lines count but are skipped", "\na,b\n \t\r\n1,2\n\n", {{{"a", "b"}, 2}, {{"1", "2"}, 4}}},
      {"blanks around a plain field go", "a , b\n\t1 ,  2 3 \n", {{{"a", "b"}, 1}, {{"1", "2 3"}, 2}}},
      {"quotes keep commas, doubled quotes and blanks", "a,b\n\" x, \"\"y\"\" \",\"\"\n",
       {{{"a", "b"}, 1}, {{" x, \"y\" ", ""}, 2}}},
      {"empty fields", "a,b,c\n,,\n", {{{"a", "b", "c"}, 1}, {{"", "", ""}, 2}}},
      {"UTF-8 passes as it is", "a\n\xC2\xB0" "C\n", {{{"a"}, 1}, {{"\xC2\xB0" "C"}, 2}}},
      {"nothing", "", {}},
      {"only a byte order mark", "\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.bytes), c.rows) << c.what;
}

TEST(CsvReader, NamesTheLineAndColumnOfEachFault) {
  struct Case {
    std::string bytes;
    const char* fault;
  };
  const Case cases[] = {
      {"a,b\n1,x\"y\n", "t.csv, line 2, column 2: a quote inside a field that does not start with one"},
      {"a,b\n\"1\" ,2\n", "t.csv, line 2, column 1: text after the closing quote of the field"},
      {"a,b\n1,\"open\n2\"\n", "t.csv, line 2, column 2: the quoted field is not closed on its line"},
      {"a,b\n1,x\ry\n", "t.csv, line 2, column 2: a carriage return that does not end the line"},
      {std::string("a,b\n1,\"x\0\"\n", 11), "t.csv, line 2, column 2: a zero byte"},
      {"a,b,c\n\n1,2\n", "t.csv, line 3, column 3: the line ends after 2 fields, but the header has 3"},
      {"a,b\n1,2,3,4,5\n", "t.csv, line 2, column 3: a field beyond the header's 2 columns"},
      {"\xEF\xBB\xBF" "a\r\n\"x\"\"\r\n", "t.csv, line 2, column 1: the quoted field is not closed on its line"},
  };
  for (const Case& c : cases) {
    const std::string fault = faultOf(c.bytes);
    EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
  }
}

// A field is looked at many bytes at a time: what ends it or is wrong in it is found at
// every place, also in the last bytes of the text, where the look is cut short.
TEST(CsvReader, FindsWhatEndsAFieldWhereverItFalls) {
  for (size_t length = 0; length <= 40; ++length) {
    const std::string x(length, 'x');
    for (const char* end : {"", "\n"}) {
      EXPECT_EQ(readAll("a,b\n" + x + ",y" + end), (std::vector<ReadRow>{{{"a", "b"}, 1}, {{x, "y"}, 2}})) << length;
      EXPECT_EQ(readAll("a,b\ny," + x + end), (std::vector<ReadRow>{{{"a", "b"}, 1}, {{"y", x}, 2}})) << length;
      EXPECT_EQ(readAll("a,b\n\"" + x + "\"\"," + x + "\",y" + end),
                (std::vector<ReadRow>{{{"a", "b"}, 1}, {{x + "\"," + x, "y"}, 2}}))
          << length;
      EXPECT_EQ(readAll("a,b\ny,\"" + x + "\"" + end), (std::vector<ReadRow>{{{"a", "b"}, 1}, {{"y", x}, 2}})) << length;
    }
    struct Fault {
      std::string bytes;
      const char* fault;
    };
    const std::string zero(1, '\0');
    const Fault faults[] = {
        {"a,b\n" + x + zero + ",y\n", "t.csv, line 2, column 1: a zero byte"},
        {"a,b\ny," + x + zero, "t.csv, line 2, column 2: a zero byte"},
        {"a,b\n" + x + "\r,y\n", "t.csv, line 2, column 1: a carriage return that does not end the line"},
        {"a,b\nz" + x + "\",y\n", "t.csv, line 2, column 1: a quote inside a field"},
        {"a,b\n\"" + x + zero + "\",y\n", "t.csv, line 2, column 1: a zero byte"},
        {"a,b\ny,\"" + x + "\r\"", "t.csv, line 2, column 2: a carriage return that does not end the line"},
        // Not closed comes first: nothing after the zero byte closes the field.
        {"a,b\n\"" + x + zero + ",y\n", "t.csv, line 2, column 1: the quoted field is not closed"},
        {"a,b\ny,\"" + x, "t.csv, line 2, column 2: the quoted field is not closed"},
    };
    for (const Fault& f : faults) {
      const std::string fault = faultOf(f.bytes);
      EXPECT_EQ(fault.rfind(f.fault, 0), 0u) << testing::PrintToString(f.bytes) << ": " << fault;
    }
  }
}

}  // namespace
}  // namespace tools
