// A query command line and a table, both from the input: the arguments come first, one to
// a line, up to an empty line; the bytes after it are the table file. The command line
// goes through the query's own options; a usage error must say why. A table the program
// would read is searched in every output form, with and without an order, and:
// - every form lists the same number of solvents, and CSV one line more than that unless
//   a text holds a line break;
// - sorted, the CSV holds the same lines as in table order;
// - the aligned table has one line for each match, besides its head and legend;
// - --known lists no solvent the same query without it leaves out;
// - the table read from its file, as the command reads it, lists what the records given
//   one by one list, and its walk's watches (the nearest names, a name read as a formula,
//   a formula in another case or order) find what theirs find.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "solventdb/database.h"
#include "solventdb/record_extension.h"
#include "solventdb/record_layout.h"
#include "tools/extension_filter.h"
#include "tools/query.h"
#include "tools/query_command.h"
#include "tools/synonyms.h"
#include "tools/table_file.h"
#include "tools/tool_error.h"

namespace {

const tools::SynonymList& synonyms() {
  static const tools::SynonymList list = tools::readSynonyms(
      "cas,synonym,kind,source\n"
      "75-09-2,Dichloromethane (DCM),table,x\n75-09-2,methylene chloride,common,x\n"
      "64-17-5,Ethanol,table,x\n64-17-5,EtOH,abbreviation,x\n",
      "synonyms.csv");
  return list;
}

struct Run {
  std::string text;
  tools::QueryReport report;
};

bool sameFound(const tools::FoundSolvents& a, const tools::FoundSolvents& b) {
  return a.count == b.count && a.names == b.names && (a.count == 0 || a.text == b.text);
}

bool sameFindings(const tools::QueryWatches& a, const tools::QueryWatches& b) {
  if (a.name.held != b.name.held || a.formula.held != b.formula.held) return false;
  if (!a.name.held && (a.name.nearest.names() != b.name.nearest.names() || !sameFound(a.name.asFormula, b.name.asFormula))) {
    return false;
  }
  if (a.formula.held) return true;
  if (!sameFound(a.formula.otherCase, b.formula.otherCase)) return false;
  for (size_t k = 0; k < a.formula.hillOrders.size(); ++k) {
    if (!sameFound(a.formula.hillOrders[k].found, b.formula.hillOrders[k].found)) return false;
  }
  return true;
}

Run runOn(const std::string& table, const tools::QueryCriteria& query, const std::optional<tools::SortOrder>& order,
          tools::OutputChoice choice, tools::QueryWatches* watches = nullptr) {
  Run run;
  tools::OutputSink sink{[&](std::string_view bytes) { run.text += bytes; }, {}};
  const int records = static_cast<int>(table.size() / solventdb::recordSize);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(table.data());
  int last = 0;
  tools::RecordSource source;
  source.count = records;
  source.fetch = [&](int n, solventdb::SolventRecord& into) {
    solventdb::decodeRecordInto(bytes + (n - 1) * solventdb::recordSize, into);
    last = n;
  };
  source.fetchExtension = [&](solventdb::RecordExtension& into) {
    // The spare bytes as the table's reader takes them: empty unless whole.
    into = solventdb::decodeExtension(bytes + (last - 1) * solventdb::recordSize).value_or(solventdb::RecordExtension{});
  };
  if (watches) watches->watch(source);
  run.report = tools::runQuery(query, order, choice, source, sink, "fuzz.dat");
  return run;
}

// The same query on the table written to a file and opened as the command opens it.
Run runOnFile(const std::string& table, const tools::QueryCriteria& query, tools::OutputChoice choice,
              tools::QueryWatches* watches) {
  // One file for the run, gone when it ends.
  struct Scratch {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("query_fuzz_" + std::to_string(::getpid()) + ".dat");
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  };
  static const Scratch scratch;
  const std::filesystem::path& file = scratch.file;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(table.data(), static_cast<std::streamsize>(table.size()));
  Run run;
  tools::OutputSink sink{[&](std::string_view bytes) { run.text += bytes; }, {}};
  solventdb::SolventDatabase database = solventdb::openDatabase(file);
  tools::RecordSource source;
  source.count = database.recordCount;
  source.database = &database;
  if (watches) watches->watch(source);
  run.report = tools::runQuery(query, std::nullopt, choice, source, sink, "fuzz.dat");
  solventdb::closeDatabase(database);
  return run;
}

std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\n\n");
  if (split == std::string_view::npos) return 0;
  std::vector<std::string> arguments = {"query", "T.DAT"};
  for (size_t at = 0; at < split && arguments.size() < 24;) {
    const size_t end = std::min(input.find('\n', at), split);
    arguments.emplace_back(input.substr(at, end - at));
    at = end + 1;
  }
  std::string table(input.substr(split + 2));

  tools::QueryCommand command;
  CLI::App app;
  tools::defineQueryOptions(app, command);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError&) {
    return 0;
  }
  tools::QueryPlan plan;
  tools::QueryCriteria query;
  try {
    plan = tools::planQuery(command, false);
    query = tools::queryCriteria(plan.options, &synonyms());
    query.extensionFilter = tools::extensionFilter(command.filters, tools::TableContents{}, &synonyms());
  } catch (const tools::UsageError& error) {
    if (error.text.empty()) std::abort();  // every refusal says why
    return 0;
  }
  if (tools::whyNotATable(static_cast<int64_t>(table.size()), table)) return 0;
  if (table.size() > 64 * solventdb::recordSize) return 0;

  tools::OutputChoice choice = plan.choice;
  choice.format = tools::Format::csv;
  // The watches of both walks, as the command sets them up.
  tools::QueryWatches watches(plan.options, query, &synonyms()), fileWatches(plan.options, query, &synonyms());
  const Run csv = runOn(table, query, std::nullopt, choice, &watches);
  const bool lineBreaks = std::count(csv.text.begin(), csv.text.end(), '\n') != csv.report.matches + 1;
  if (lineBreaks && csv.text.find('"') == std::string::npos) std::abort();
  if (table.size() % solventdb::recordSize == 0) {
    if (runOnFile(table, query, choice, &fileWatches).text != csv.text) std::abort();
    if (!sameFindings(watches, fileWatches)) std::abort();
  }
  if (plan.order) {
    // Every column, so that the order's own column is in both.
    tools::OutputChoice every = choice;
    every.columns = tools::columnList("all", "columns", false);
    if (sortedLines(runOn(table, query, plan.order, every).text) != sortedLines(runOn(table, query, std::nullopt, every).text)) {
      std::abort();
    }
  }
  choice.format = tools::Format::json;
  if (runOn(table, query, plan.order, choice).report.matches != csv.report.matches) std::abort();
  choice.format = tools::Format::table;
  choice.width = 60;
  const Run listing = runOn(table, query, plan.order, choice);
  if (listing.report.matches != csv.report.matches) std::abort();
  // One line for each match (the listing shows a line feed byte as its glyph), one or two
  // for the head, one for the mark's legend.
  const long lines = std::count(listing.text.begin(), listing.text.end(), '\n') - listing.report.matches;
  if (lines < 1 || lines > 3) std::abort();
  tools::QueryOptions known = plan.options;
  known.knownForAll = true;
  tools::OutputChoice plain;
  plain.format = tools::Format::csv;
  tools::QueryCriteria knownQuery = tools::queryCriteria(known, &synonyms());
  knownQuery.extensionFilter = query.extensionFilter;
  const Run knownRun = runOn(table, knownQuery, std::nullopt, plain);
  if (knownRun.report.matches > csv.report.matches) std::abort();
  return 0;
}
