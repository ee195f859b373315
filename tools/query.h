#pragma once
// The search of the program without its screen: the same criteria from the same texts,
// the same matching rule, and the matches written as a table, CSV or JSON while the table
// is read, one record at a time.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "solventdb/criteria.h"
#include "solventdb/database.h"
#include "solventdb/record_extension.h"
#include "tools/extension_filter.h"
#include "tools/synonyms.h"
#include "tools/value_text.h"

namespace tools {

struct SynonymList;

// A command line the query cannot run; exit status 2.
struct UsageError {
  std::string text;  // names the option
  explicit UsageError(std::string text_) : text(std::move(text_)) {}
};

struct QueryOptions {
  std::optional<std::string> name;     // UTF-8, as given
  std::optional<std::string> formula;  // UTF-8, as given
  // "MIN:MAX", "MIN:" or ":MAX", as given, per property in the property table's order. A
  // bound may end in a unit of the property (":1cP", "300K:"); a water solubility may be
  // one code or word alone ("4", "miscible").
  std::array<std::optional<std::string>, solventdb::propertyCount> ranges;
  bool knownForAll = false;                                // each range also needs a value
  std::array<bool, solventdb::propertyCount> knownFor{};  // these properties need a value
};

struct QueryCriteria {
  std::array<std::string, solventdb::fieldCount> fieldTexts;  // as the form would hold them
  solventdb::SearchCriteria criteria;                         // buildCriteria of those
  // A solvent that does not record one of these (or holds NaN) is not listed.
  std::array<bool, solventdb::propertyCount> mustBeKnown{};
  std::array<std::string, solventdb::propertyCount> givenRanges;  // as given, for notes
  std::vector<std::string> notes;  // bounds that are no bound, as on the form
  // Records whose name is not the text but one of whose synonyms is; empty without
  // synonyms. Names as stored, 35 bytes.
  std::vector<std::string> namesBySynonym;
  solventdb::SearchCriteria criteriaBesidesName;  // criteria with the name left out
  ExtensionFilter extensionFilter;  // on the data tool's fields; these need the value recorded
};

// The form's 22 field texts from the options, and the criteria built from them. Throws
// UsageError naming the option: a range without its colon or without either bound, a
// bound that is not a whole number as the form reads one (a decimal such as -20, .5 or
// 1e3, or &H1F, &O17) with at most a unit after it, a based number of more than 32 bits,
// a bound beyond single precision, a text with a character code page 437 lacks.
// `synonyms`, when given, adds the solvents one of whose synonyms is the name text.
QueryCriteria queryCriteria(const QueryOptions& options, const SynonymList* synonyms = nullptr);

// A column by name: 0 the name, 1 the formula, 2 + PropertyIndex a property, 12 + k the
// extension's column k (extension_csv.h); a range option's name ("bp", "flash-point") or
// a CSV column's ("boiling_point_c"). Nothing for another text.
std::optional<int> columnNamed(std::string_view text);
// A comma-separated list of columns, or "all" for every one. Throws UsageError naming
// `option`; `propertiesOnly` refuses the name and the formula.
std::vector<int> columnList(const std::string& text, const char* option, bool propertiesOnly);

// Whether the criteria look at a record's name and nothing else of it.
bool readsTheNameAlone(const solventdb::SearchCriteria& criteria);
// Whether some property must have its value recorded (--known, --known-for).
bool needsKnownValues(const QueryCriteria& query);

// The form's rule, and the values the criteria need to be known.
bool matchesQuery(const solventdb::SolventRecord& record, const QueryCriteria& query);
// And the filters on the data tool's fields.
bool matchesQuery(const solventdb::SolventRecord& record, const solventdb::RecordExtension& extension,
                  const QueryCriteria& query);
// Whether a record that matches passes a range only because it does not record that value.
bool listedForAnUnknown(const solventdb::SolventRecord& record, const QueryCriteria& query);

// How the matches are ordered: by a column, missing values last either way; table order
// when no column is given, and among equal values.
struct SortOrder {
  int column = -1;  // as columnNamed
  bool descending = false;
};
// "COLUMN" or "COLUMN:desc" (or ":asc"). Throws UsageError naming --sort.
SortOrder parseSortOrder(const std::string& text);

enum class Format { table, csv, json };

struct OutputChoice {
  Format format = Format::csv;
  Units units = Units::table;  // CSV keeps the table's units, so that it imports again
  // As columnNamed; empty: the program's columns and those of the data tool's fields
  // that the criteria name.
  std::vector<int> columns;
  // The width a table is fitted to when no columns are chosen: the name, the formula and
  // the columns the criteria name. 0: no limit.
  int width = 0;
  // The output goes to a terminal: a control byte of a name or formula in CSV is written
  // out (\x1b), as in messages, so that it cannot act on the terminal. (The table shows
  // such bytes as the screen's glyphs; JSON escapes them by its own rules.)
  bool terminal = false;
};

// Where the output goes: a buffer of bounded size, emptied into `write` when it is full
// and at the end. `write` throws ToolError when it cannot write.
struct OutputSink {
  static constexpr size_t bufferSize = 1 << 16;
  std::function<void(std::string_view)> write;
  std::string buffer;
  void flush();
  void flushWhenFull() {
    if (buffer.size() >= bufferSize) flush();
  }
};

struct NameWatch;
struct FormulaWatch;

// Solvents a watch found: how many, and the first few by their stored names.
struct FoundSolvents {
  std::string text;                // as the first of them holds it
  std::vector<std::string> names;  // stored, the first few
  int count = 0;
  static constexpr size_t namesKept = 3;
};

// The records a query walks: 1 to count, each fetched into a record that is reused.
struct RecordSource {
  int count = 0;
  // An open table the records and their extensions are read from straight; its
  // FatalError reaches the caller. When null, `fetch` and `fetchExtension` give them.
  solventdb::SolventDatabase* database = nullptr;
  std::function<void(int n, solventdb::SolventRecord& into)> fetch;
  // The extension of the record fetched last; none: every record has an empty one. Asked
  // for only once the record itself matches.
  std::function<void(solventdb::RecordExtension& into)> fetchExtension;
  // Watch the name's and the formula's criteria on the first walk; none: nobody watches.
  NameWatch* nameWatch = nullptr;
  FormulaWatch* formulaWatch = nullptr;
};

// Whether some solvent's name holds the criteria's name, and until one does, the names
// nearest it, gathered as the first walk meets them. A name that holds the text but fails
// the other criteria is no misspelling.
struct NameWatch {
  explicit NameWatch(std::string_view utf8Name) : nearest(utf8Name) {}
  NearestNames nearest;
  solventdb::SearchCriteria nameAlone;  // the criteria's name and nothing else
  bool nameIsAll = false;               // the criteria are that alone
  bool held = false;
  // A name's text that reads as a formula ("C6H6", "ch2cl2"): the Hill formulas it reads
  // as, and the solvents whose formula is the first of them the table holds.
  std::vector<std::string> formulas;
  FoundSolvents asFormula;
};

// Whether some solvent's formula holds the criteria's formula as written, and until one
// does, the solvents whose formula holds it in another case, and those whose formula is
// its Hill formula, or the Hill formula of a way to read it in another case.
struct FormulaWatch {
  std::string text;            // the criteria's formula, code page 437
  bool inAnotherCase = false;  // looked for in another case
  bool held = false;
  FoundSolvents otherCase;
  // The Hill formulas looked for, the likeliest first; none: not looked for.
  struct HillOrder {
    std::string reading;  // the text, or how it reads in another case ("CH3OH" for "ch3oh")
    std::string hill;     // its Hill formula
    FoundSolvents found;
  };
  std::vector<HillOrder> hillOrders;
};

struct QueryReport {
  int matches = 0;
  std::vector<std::string> notes;     // ranges that listed nothing but unrecorded values
  std::vector<std::string> warnings;  // values a CSV cell cannot carry back to the table
};

// Walks the records and writes the matches. Without an order it holds one record at a
// time (a table is walked twice: once for its widths); with one, the matches, each in a
// fixed size. `tableName` names the table in warnings.
QueryReport runQuery(const QueryCriteria& query, const std::optional<SortOrder>& order,
                     const OutputChoice& choice, const RecordSource& source, OutputSink& sink,
                     const std::string& tableName);

// runQuery over records in memory; the output as one text.
std::string queryText(const std::vector<solventdb::SolventRecord>& records, const QueryCriteria& query,
                      const std::optional<SortOrder>& order, const OutputChoice& choice,
                      QueryReport* report = nullptr);
// The same with the records' extensions, one for each.
std::string queryText(const std::vector<solventdb::SolventRecord>& records,
                      const std::vector<solventdb::RecordExtension>& extensions, const QueryCriteria& query,
                      const std::optional<SortOrder>& order, const OutputChoice& choice);

}  // namespace tools
