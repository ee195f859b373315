#pragma once
// The query subcommand of solvent-data: its options and its run over a table file.

#include <CLI/CLI.hpp>
#include <array>
#include <string>
#include <vector>

#include "solventdb/solvent_record.h"
#include "tools/extension_filter.h"
#include "tools/query.h"

namespace tools {

struct QueryCommand {
  std::string tableFile;
  std::string name, formula;
  std::array<std::string, solventdb::propertyCount> ranges;
  bool known = false;
  std::string knownFor;
  std::string format, units, columns, sort;
  std::vector<CLI::Option*> given;  // name, formula, then the ranges
  ExtensionFilterOptions filters;   // on the data tool's fields
};

// Gives the subcommand its options; the values given land in `command`.
void defineQueryOptions(CLI::App& query, QueryCommand& command);
// The help's text after the options, ending in examples.
extern const char* const queryFooter;

// What a command line asks for, before a table is read. Throws UsageError for an option
// that cannot be read (the ranges are read by queryCriteria of the options).
struct QueryPlan {
  QueryOptions options;
  OutputChoice choice;  // width 0
  std::optional<SortOrder> order;
};
QueryPlan planQuery(const QueryCommand& command, bool toTerminal);

// The watches of the query's walk, set up as the command sets them up: the name's (its
// nearest names, the name read as a formula) for a name that is no whole synonym, the
// formula's for one that may be written in another case or order. `synonyms` may be
// null; it must outlive the watches. They stay where they are made: a source points at
// them.
struct QueryWatches {
  QueryWatches(const QueryOptions& options, const QueryCriteria& query, const SynonymList* synonyms);
  QueryWatches(const QueryWatches&) = delete;
  QueryWatches& operator=(const QueryWatches&) = delete;
  // Points the source at the watches there are.
  void watch(RecordSource& source);
  NameWatch name;
  FormulaWatch formula;
  bool watchesName = false, watchesFormula = false;
};

// Exit status 0 when something matched, 1 when nothing did. Notes and warnings go to
// standard error. Throws UsageError for a command line it cannot run and ToolError for a
// table it cannot read (a search tool's status 2 for both).
int runQueryCommand(const QueryCommand& command);

}  // namespace tools
