/*
 * Defines the query command's options, turns the parsed command line into a plan, walks the table
 * and writes the matches to standard output, while notes and warnings go to standard error.
 * defineQueryOptions has to run before parsing and before planQuery, which tells a given option
 * from an absent one by its position in command.given. runChecked then settles the criteria, opens
 * the table and hands a record source and an output sink to runQuery. During that walk
 * QueryWatches gathers near misses for the name and the formula, so that an empty result can be
 * explained without reading the records again.
 */
#include "tools/query_command.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "common/cp437.h"
#include "common/fatal_error.h"
#include "common/message_text.h"
#include "common/plain_text.h"
#include "common/posix_file.h"
#include "solventdb/database.h"
#include "tools/chemical_formula.h"
#include "tools/greek_letters.h"
#include "tools/query.h"
#include "tools/solvent_csv.h"
#include "tools/synonyms.h"
#include "tools/table_file.h"
#include "tools/tool_error.h"
#include "tools/units.h"

namespace tools {

namespace {

// Builds one range option's help from the property's own data. Solubility returns early because
// its bounds are codes or words, with no unit to offer.
std::string rangeHelp(const solventdb::Property& property) {
  std::string help = property.name;
  if (property.index == solventdb::solubilityIndex) {
    help += " code 1 to 5 or its word: MIN:MAX, MIN:, :MAX, or one code or word alone";
    return help;
  }
  if (*property.shownUnit) help += std::string(", ") + property.shownUnit;
  help += ": MIN:MAX, MIN: or :MAX";
  std::span<const Unit> units = unitsOf(property.index);
  // The first unit is left out of the list, and a property with a single unit gets no list at all.
  // The separator is a space before the first unit named (k = 1) and a comma after that.
  if (units.size() > 1) {
    help += "; a bound may end in";
    for (size_t k = 1; k < units.size(); ++k) help += std::string(k > 1 ? ", " : " ") + units[k].symbol;
  }
  return help;
}

// The width a table on the terminal is fitted to; COLUMNS when the output is no terminal.
int outputWidth() {
  struct winsize size {};
  // A terminal may report a width of 0 columns; that counts as unknown, and COLUMNS is tried next.
  if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    // atoi gives 0 for text that does not start with a number, so such a value ends, like an unset
    // COLUMNS, in 0, which OutputChoice reads as no limit.
    const int width = std::atoi(columns);
    if (width > 0) return width;
  }
  return 0;
}


// Notes quote arguments and names: their control bytes are written out.
void sayAll(const char* kind, const std::vector<std::string>& lines) {
  // Standard error keeps these lines out of the CSV or JSON that may be piped on. The whole line
  // is escaped, so a newline inside a quoted name cannot start a line of its own.
  for (const std::string& line : lines) std::cerr << common::escapeControls(std::string("solvent-data: ") + kind + ": " + line) << '\n';
}

// The table's records, one at a time, as the program reads them.
struct OpenTable {
  solventdb::SolventDatabase database;
  // Its database pointer refers to the member above. A copy or move of the whole struct would
  // leave that pointer on the old object, so openTable fills a struct the caller already holds.
  RecordSource source;
};

// Turns the reader's FatalError into a ToolError that names the file. An overflow gets a message
// of its own with the record limit; other codes pass on the reader's message.
void openTable(const std::string& file, OpenTable& table) {
  refuseWhatIsNotATable(file);
  try {
    table.database = solventdb::openDatabase(file);
  } catch (const common::FatalError& fatal) {
    if (fatal.code == common::overflow) {
      throw ToolError(file + ": more than " + std::to_string(maxRecords) + " records, which the program refuses");
    }
    throw ToolError("cannot read " + file + ": " + fatal.message);
  }
  table.source.count = table.database.recordCount;
  table.source.database = &table.database;
}

// Output that would overwrite the table being read is refused before anything is written.
void refuseTheTableAsOutput(const std::string& file) {
  struct stat output {}, table {};
  // Device and inode together identify a file, so a link or another spelling of the path is
  // recognised too, as with >> onto the table. If either stat call fails, nothing is refused here;
  // a pipe or a terminal is not a regular file and passes.
  if (::fstat(STDOUT_FILENO, &output) == 0 && ::stat(file.c_str(), &table) == 0 && output.st_dev == table.st_dev &&
      output.st_ino == table.st_ino && S_ISREG(output.st_mode)) {
    throw ToolError("cannot write to standard output: it is the file being read, " + file);
  }
}

// After a name no solvent's name holds: the names nearest it, gathered while the table
// was walked.
void suggestNames(const QueryCommand& command, const NearestNames& nearest) {
  std::vector<std::string> names = nearest.names();
  // With no near name there is nothing to suggest, and the note is left out rather than ending in
  // an empty list.
  if (names.empty()) return;
  std::string line = "--name \"" + command.name + "\": no name holds it; the nearest: ";
  for (size_t k = 0; k < names.size(); ++k) line += (k ? "; " : "") + names[k];
  sayAll("note", {line});
}

// Whether a formula's text could be in no formula written with its element symbols: a
// lower-case letter after anything but a capital ("c6h6", "ccl4"). Such a text is watched
// for in another case.
bool isNoFormulaAsWritten(std::string_view text) {
  // Starts at the second character, because a leading lower-case letter may be the end of a
  // symbol: "l2" is a part of CH2Cl2. In "c6h6" the h follows a 6, which gives true; in "CCl4" the
  // l follows a capital, which gives false.
  for (size_t k = 1; k < text.size(); ++k) {
    if (text[k] >= 'a' && text[k] <= 'z' && !(text[k - 1] >= 'A' && text[k - 1] <= 'Z')) return true;
  }
  return false;
}

// "A", "A and B", "A, B and C", "A, B, C and 2 more", of names as stored.
std::string solventsText(const FoundSolvents& found) {
  std::string text;
  for (size_t k = 0; k < found.names.size(); ++k) {
    // " and " goes before the final name only when all found solvents are named. With 3 names kept
    // of 5 found, last stays false and the text becomes "A, B, C and 2 more".
    const bool last = k + 1 == found.names.size() && found.count == static_cast<int>(found.names.size());
    text += (k == 0 ? "" : last ? " and " : ", ") + common::cp437ToUtf8(common::trimTrailingSpaces(found.names[k]));
  }
  const int more = found.count - static_cast<int>(found.names.size());
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
}

// The Hill formulas to look for after a formula no formula holds: the text's own, or
// those of the ways to read it in another case; each once, and none that is the text read.
std::vector<FormulaWatch::HillOrder> hillOrdersOf(const std::string& text) {
  std::vector<FormulaWatch::HillOrder> orders;
  for (const std::string& reading : formulasOf(text)) {
    // parseFormula's result is used unchecked, which relies on formulasOf returning only texts
    // that parse.
    const std::string hill = hillFormula(*parseFormula(reading));
    const bool seen = std::any_of(orders.begin(), orders.end(), [&](const auto& order) { return order.hill == hill; });
    // A reading already in Hill order is dropped, since looking for it again as a Hill formula
    // would add nothing. "ch3oh" reads as CH3OH, whose Hill formula CH4O differs, so that pair is
    // kept.
    if (hill != reading && !seen) orders.push_back({reading, hill, {}});
  }
  return orders;
}

// After a name no name holds: the solvents whose formula it is, when it reads as one.
void tellWhoseFormulaTheNameIs(const QueryCommand& command, const FoundSolvents& found) {
  // The reading is spelled out only when it differs from what was typed: "ch2cl2" gives "but as
  // CH2Cl2 it is the formula of", while "CH2Cl2" leaves that part out.
  const std::string as = found.text == command.name ? "" : "as " + found.text + " ";
  sayAll("note", {"--name \"" + command.name + "\": no name holds it, but " + as + "it is the formula of " +
                  solventsText(found) + "; --formula " + found.text + " looks for formulas"});
}

// After a formula no formula holds as written: where it is in another case, or whose
// formula it is in Hill order, the order the table writes formulas in.
void tellWhereTheFormulaIs(const QueryCommand& command, const FormulaWatch& watch) {
  const std::string given = "--formula \"" + command.formula + "\": ";
  // A match in another case wins over a Hill formula, as it is closer to what was typed; only one
  // of the two notes is printed.
  if (watch.otherCase.count > 0) {
    sayAll("note", {given + "no formula holds it as written (a formula is matched in its case); as " +
                    common::cp437ToUtf8(watch.otherCase.text) + " it is in the formula of " + solventsText(watch.otherCase)});
    return;
  }
  // The orders stand with the likeliest first, so the first one that found a solvent is reported
  // and the rest are ignored. If none found any, no note is written.
  for (const FormulaWatch::HillOrder& order : watch.hillOrders) {
    if (order.found.count == 0) continue;
    const std::string hill = "in Hill order, as the table writes formulas, it is " + order.hill + ", the formula of " +
                             solventsText(order.found);
    if (order.reading == watch.text) {
      sayAll("note", {given + "no formula holds it; " + hill});
    } else {
      sayAll("note", {given + "no formula holds it as written (a formula is matched in its case); read as " +
                      order.reading + ", " + hill});
    }
    return;
  }
}

// Whether the criteria are the name's and nothing else.
bool isNameAlone(const QueryCriteria& query) {
  // All three tests are needed: extension filters and required values lie outside SearchCriteria,
  // and either can reject a record whose name matches.
  return readsTheNameAlone(query.criteria) && !query.extensionFilter.any && !needsKnownValues(query);
}

// Returns 0 when something matched and 1 when nothing did; failures leave as exceptions. The order
// of steps matters: arguments are checked first, then the table is opened, and output is refused
// or allowed before the sink is used.
int runChecked(const QueryCommand& command) {
  const QueryPlan plan = planQuery(command, ::isatty(STDOUT_FILENO) != 0);
  const QueryOptions& options = plan.options;
  OutputChoice choice = plan.choice;
  const std::optional<SortOrder>& order = plan.order;
  if (choice.format == Format::table) choice.width = outputWidth();

  QueryCriteria checked = queryCriteria(options);  // usage errors before the table is read
  OpenTable table;
  openTable(command.tableFile, table);
  std::optional<SynonymList> synonyms;
  if (options.name) synonyms = loadSynonyms(command.tableFile);
  // With --name the criteria are built a second time, now with the synonyms, which can be loaded
  // only once the table is known to open. Without it the checked criteria are final and are simply
  // moved.
  QueryCriteria query = synonyms ? queryCriteria(options, &*synonyms) : std::move(checked);
  // A solvent named by --hansen-distance is looked up in the whole table.
  const TableContents named = command.filters.hansenDistance.empty() ? TableContents{} : readTable(command.tableFile);
  // The solvent in --hansen-distance may be given by a synonym, as DMF is, so the list is needed
  // even without --name.
  if (!command.filters.hansenDistance.empty() && !synonyms) synonyms = loadSynonyms(command.tableFile);
  // Has to be set before the watches are built, because isNameAlone reads extensionFilter.any.
  query.extensionFilter = extensionFilter(command.filters, named, synonyms ? &*synonyms : nullptr);
  refuseTheTableAsOutput(command.tableFile);

  sayAll("note", query.notes);
  if (choice.units == Units::si && choice.format == Format::csv) {
    sayAll("note", {"--units si: CSV keeps the table's units and column names, so that it imports again"});
  }
  OutputSink sink;
  // flushWhenFull acts once the buffer holds 65536 bytes or more, so the last piece added may run
  // past that size. The 4096 extra bytes, 69632 in all, let it do so without a reallocation.
  sink.buffer.reserve(OutputSink::bufferSize + 4096);
  sink.write = [](std::string_view bytes) {
    if (common::writeAll(STDOUT_FILENO, bytes) != 0) throw ToolError("cannot write to standard output");
  };
  // For a name no solvent's name holds, the names nearest it, gathered on the same walk.
  QueryWatches watches(options, query, synonyms ? &*synonyms : nullptr);
  // The copy still points at table.database, and watch adds pointers into watches; both objects
  // must outlive runQuery.
  RecordSource source = table.source;
  watches.watch(source);
  QueryReport report;
  try {
    // The records are read straight from the open table, so a read error surfaces here, possibly
    // after some matches have already been written.
    report = runQuery(query, order, choice, source, sink, command.tableFile);
  } catch (const common::FatalError& fatal) {
    throw ToolError("cannot read " + command.tableFile + ": " + fatal.message);
  }
  sayAll("warning", report.warnings);
  sayAll("note", report.notes);
  // When held is true the name exists and another criterion excluded its solvents, so a spelling
  // suggestion would mislead. A formula reading that found solvents is preferred to the nearest
  // names.
  if (report.matches == 0 && watches.watchesName && !watches.name.held) {
    if (watches.name.asFormula.count > 0) {
      tellWhoseFormulaTheNameIs(command, watches.name.asFormula);
    } else {
      suggestNames(command, watches.name.nearest);
    }
  }
  // Independent of the name's note: with both --name and --formula given, both notes may appear.
  if (report.matches == 0 && watches.watchesFormula && !watches.formula.held) {
    tellWhereTheFormulaIs(command, watches.formula);
  }
  solventdb::closeDatabase(table.database);
  return report.matches > 0 ? 0 : 1;
}

}  // namespace

// Its nearest names are those of the name with every Greek letter spelled out, as the
// table spells them: "α-pinene" is nearest alpha-Pinene.
QueryWatches::QueryWatches(const QueryOptions& options, const QueryCriteria& query, const SynonymList* synonyms)
    : name(options.name ? withGreekSpelledOut(*options.name, GreekLetters::all) : std::string()) {
  // A synonym that led to a solvent shows the name was understood, so no watch is set for it.
  if (options.name && query.namesBySynonym.empty()) {
    watchesName = true;
    if (withGreekSpelledOut(*options.name, GreekLetters::all) != *options.name) name.nearest.showTheTextsOwnKey();
    if (synonyms) name.nearest.considerSynonyms(*synonyms);
    // Only the name's two fields are copied. The watch can then recognise a name that holds the
    // text even where the query's other criteria reject the record.
    name.nameAlone.nameSubstring = query.criteria.nameSubstring;
    name.nameAlone.nameActive = query.criteria.nameActive;
    name.nameIsAll = isNameAlone(query);
    name.formulas = hillFormulasOf(*options.name);
  }
  if (query.criteria.formulaActive) {
    formula.text = query.criteria.formulaSubstring;
    formula.inAnotherCase = isNoFormulaAsWritten(formula.text);
    formula.hillOrders = hillOrdersOf(formula.text);
    // "C6H6" is well cased and already in Hill order, so it is not watched; "CH3OH" is watched for
    // CH4O, and "ccl4" for its other case.
    watchesFormula = formula.inAnotherCase || !formula.hillOrders.empty();
  }
}

// A watch that is not wanted leaves its pointer as it was, null by default, and runQuery then
// skips that work. The pointers refer to this object's members, so it must not move or end before
// the walk does.
void QueryWatches::watch(RecordSource& source) {
  if (watchesName) source.nameWatch = &name;
  if (watchesFormula) source.formulaWatch = &formula;
}

// CLI11 keeps references to the command's fields and fills them while parsing, so the command must
// stay in place until then. The order of given is fixed: 0 is --name, 1 is --formula and 2 + k is
// range k. An option added among these shifts the positions planQuery uses.
void defineQueryOptions(CLI::App& query, QueryCommand& command) {
  query.add_option("TABLE", command.tableFile, "the table to search (SOLVENT.DAT)")->required();
  command.given.push_back(query.add_option(
      "--name", command.name, "a part of the name, in either case, or a whole synonym (IUPAC or common name, "
                              "abbreviation, CAS number)"));
  command.given.push_back(query.add_option("--formula", command.formula, "a part of the formula, case as written"));
  // The value is stored by property.index but its option by loop position, so the property table
  // has to be listed in index order for planQuery to pair the two.
  for (const solventdb::Property& property : solventdb::properties) {
    command.given.push_back(query.add_option(std::string("--") + property.option,
                                              command.ranges[static_cast<size_t>(property.index)], rangeHelp(property)));
  }
  query.add_flag("--known", command.known, "each range also needs the value recorded: leaves out the solvents with ?");
  query.add_option("--known-for", command.knownFor,
                    "these properties need a recorded value, with or without a range: bp,density");
  defineExtensionFilterOptions(query, command.filters);
  // The transform replaces the argument with the listed spelling, so "JSON" arrives as "json" and
  // planQuery can compare exact lower-case texts.
  query.add_option("--format", command.format, "table (the default on a terminal), csv (the default otherwise) or json")
      ->transform(CLI::IsMember({"table", "csv", "json"}, CLI::ignore_case));
  query.add_option("--units", command.units, "table (mP, cal/mol, \u00B0C; the default) or si (cP, kJ/mol, K)")
      ->transform(CLI::IsMember({"table", "si"}, CLI::ignore_case));
  query.add_option("--columns", command.columns,
                   "the columns to write, in this order: name,formula,bp,viscosity,flash-point,chem21_class; all for "
                   "every column");
  query.add_option("--sort", command.sort, "COLUMN or COLUMN:desc, as bp or boiling_point_c; missing values last");
}

// The bounds, units and exit statuses told here describe queryCriteria and runChecked, and have to
// change with them. The --mp=-20: example uses the equals sign because a separate argument that
// starts with a dash can be taken for an option.
const char* const queryFooter =
    "Lists the solvents the program's form lists for the same texts: each bound is a number\n"
    "as the form reads one (-20, .5, 1e3, &H1F), temperatures in \u00B0C, viscosity in mP and\n"
    "heat of vaporization in cal/mol unless a unit follows the number (:1cP, 30kJ/mol:,\n"
    "300K:; the unit of 0.3:0.6cP is both bounds'). It is stricter than the form: a bound\n"
    "the form would read only in part (1,3 as 1, 1.2.3 as 1.2, abc as 0) or that single\n"
    "precision cannot hold (1e400, which the form takes as an infinite bound) is a usage\n"
    "error naming the option. A bound of 0 is no bound, as on the form.\n"
    "A value a solvent does not record never excludes it, as on the form: --known (or\n"
    "--known-for) leaves those solvents out, and the table marks with ? the rows listed\n"
    "only because a value the criteria name is not recorded.\n"
    "On a terminal the matches make an aligned table with units, fitted to its width;\n"
    "otherwise they are CSV with the columns of import, so the output imports again\n"
    "unchanged (CSV keeps the table's units under --units si). A value not recorded is ?\n"
    "in the table, an empty cell in CSV, null in JSON; NaN and infinities are NaN, inf\n"
    "and -inf in all three. Exit status 0 when something matched, 1 when nothing did, 2\n"
    "on a usage error or a file that is not a table.\n"
    "The data tool's fields filter too: --flash-point 23:, --vapour-pressure :10,\n"
    "--ich-class 3, --class recommended, --class-at-most problematic, --nfpa30 II,\n"
    "--hazard H319, --without-hazard H360, --hansen-distance DMF:6 (a name or D,P,H). These\n"
    "list only solvents that record the value, and their columns join the output;\n"
    "--columns all writes every column, those of the data tool's fields too.\n"
    "Examples:\n"
    "  solvent-data query SOLVENT.DAT --bp 60:100 --viscosity :1cP --known --sort bp\n"
    "  solvent-data query SOLVENT.DAT --name 'methylene chloride' --format json\n"
    "  solvent-data query SOLVENT.DAT --solubility miscible --columns name,bp,density\n"
    "  solvent-data query SOLVENT.DAT --mp=-20: > cold.csv\n"
    "  solvent-data query SOLVENT.DAT --class-at-most problematic --flash-point 23: --sort flash-point";

// Works from the arguments alone and opens no file; the caller says whether output is a terminal.
// A bad column or sort text throws UsageError from here.
QueryPlan planQuery(const QueryCommand& command, bool toTerminal) {
  QueryPlan plan;
  QueryOptions& options = plan.options;
  // A Greek letter the table's code page cannot hold is looked for as the table spells it.
  if (command.given[0]->count() > 0) options.name = withGreekSpelledOut(command.name, GreekLetters::outsideTheCodePage);
  // Tested by count, not by emptiness, so an option given with an empty text still differs from
  // one not given.
  if (command.given[1]->count() > 0) options.formula = command.formula;
  for (size_t k = 0; k < command.ranges.size(); ++k) {
    if (command.given[2 + k]->count() > 0) options.ranges[k] = command.ranges[k];
  }
  options.knownForAll = command.known;
  if (!command.knownFor.empty()) {
    // Property columns start at 2, so column 2 becomes index 0. The true argument refuses the name
    // and the formula, columns 0 and 1, which would give a negative index.
    for (int column : columnList(command.knownFor, "known-for", true)) options.knownFor[static_cast<size_t>(column - 2)] = true;
  }
  const std::string& format = command.format;
  // An explicit format wins; anything but the three names falls through to the kind of output, a
  // table on a terminal and CSV elsewhere.
  plan.choice.format = format == "table" ? Format::table
                       : format == "json" ? Format::json
                       : format == "csv"  ? Format::csv
                       : toTerminal       ? Format::table
                                          : Format::csv;
  plan.choice.units = command.units == "si" ? Units::si : Units::table;
  // Set whatever the format, so that CSV asked for on a terminal also has its control bytes
  // written out.
  plan.choice.terminal = toTerminal;
  if (!command.columns.empty()) plan.choice.columns = columnList(command.columns, "columns", false);
  // Without --sort the order stays empty, which lets runQuery hold one record at a time instead of
  // collecting the matches.
  if (!command.sort.empty()) plan.order = parseSortOrder(command.sort);
  return plan;
}

int runQueryCommand(const QueryCommand& command) { return runChecked(command); }

}  // namespace tools
