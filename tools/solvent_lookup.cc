/*
 * Turns text a user typed into row numbers of a solvent table, and loads the citations of a
 * provenance file. The search runs in stages, from CAS number through name and synonym to formula,
 * and the first stage with a hit decides the result. A row number indexes the table's records and
 * its extensions alike, so the two must stay in step. The single-solvent lookup builds on that
 * search and turns no match or several into a ToolError that suggests names.
 */
#include "tools/solvent_lookup.h"

#include "common/cp437.h"
#include "common/plain_text.h"
#include "tools/chemical_formula.h"
#include "tools/greek_letters.h"
#include "tools/csv_reader.h"
#include "tools/init_directory.h"
#include "tools/solvent_csv.h"
#include "tools/tool_error.h"

namespace tools {

TableContents readSearchTable(const std::filesystem::path& file) {
  refuseWhatIsNotATable(file);  // a CSV file given the table's name, for one
  TableContents table = readTable(file);
  // readTable reports an oversized table by this flag instead of throwing, so it is checked before
  // a caller can search the table.
  if (table.tooManyRecords) {
    throw ToolError(file.string() + ": " + std::to_string(table.fileLength) + " bytes make more than " +
                    std::to_string(maxRecords) + " records, which the program refuses");
  }
  return table;
}

std::string shownName(const solventdb::SolventRecord& record) {
  return common::cp437ToUtf8(common::trimTrailingSpaces(record.name));
}

std::vector<size_t> findSolvents(const TableContents& table, const std::string& typed, const SynonymList* synonyms) {
  // A Greek letter the table's code page cannot hold is looked for as the table spells it.
  const std::string text = withGreekSpelledOut(typed, GreekLetters::outsideTheCodePage);
  const solventdb::CasParse cas = solventdb::parseCas(common::trimBlanks(text));
  std::vector<size_t> found;
  // Text that does not parse as a CAS number leaves an error, which skips this loop and passes the
  // text on to the name search.
  for (size_t n = 0; cas.error.empty() && n < table.extensions.size(); ++n) {
    if (table.extensions[n].cas == cas.number) found.push_back(n);
  }
  if (!found.empty()) return found;
  found = findByNameOrSynonym(table.records, common::trimBlanks(text), synonyms);
  if (!found.empty()) return found;
  // Then with every Greek letter spelled out: "α-pinene" is alpha-Pinene.
  const std::string spelledOut = withGreekSpelledOut(text, GreekLetters::all);
  // Searched again only if the spelling changed; otherwise the same search would just come back
  // empty twice.
  if (spelledOut != text) found = findByNameOrSynonym(table.records, common::trimBlanks(spelledOut), synonyms);
  if (!found.empty()) return found;
  // The first formula with a hit wins, so later readings of the text add nothing. Acetonitrile
  // typed as "ch3cn" is compared in Hill order, as C2H3N.
  for (const std::string& formula : hillFormulasOf(common::trimBlanks(text))) {
    for (size_t n = 0; n < table.records.size(); ++n) {
      if (common::trimTrailingSpaces(table.records[n].formula) == formula) found.push_back(n);
    }
    if (!found.empty()) break;
  }
  return found;
}

size_t findOneSolvent(const TableContents& table, const std::string& text, const SynonymList* synonyms,
                      const std::string& tableFile) {
  std::vector<size_t> found = findSolvents(table, text, synonyms);
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    NearestNames nearest(withGreekSpelledOut(text, GreekLetters::all));
    // Synonyms go in before the table's names: considerName marks which of their solvents the
    // table holds, and names() drops the synonyms of unmarked ones.
    if (synonyms) nearest.considerSynonyms(*synonyms);
    // The name is passed with its blank fill, since it is matched against the list's names, which
    // are padded to the same stored length.
    for (const solventdb::SolventRecord& record : table.records) nearest.considerName(record.name);
    std::string names;
    for (const std::string& name : nearest.names()) names += (names.empty() ? "" : "; ") + name;
    throw ToolError(tableFile + ": no solvent is named \"" + text + "\"" +
                    (names.empty() ? std::string() : "; the nearest: " + names));
  }
  // One line: a message's line breaks are written out as control bytes.
  std::string names;
  for (size_t n : found) {
    names += (names.empty() ? " " : "; ") + shownName(table.records[n]);
    if (table.extensions[n].cas) names += " (" + solventdb::casText(table.extensions[n].cas) + ")";
  }
  throw ToolError(tableFile + ": " + std::to_string(found.size()) + " solvents match \"" + text +
                  "\"; give one by its whole name or CAS number:" + names);
}

Provenance readProvenance(const std::filesystem::path& file) {
  const std::string bytes = readWholeFile(file);
  CsvReader reader = startCsv(bytes, file.string());
  CsvRow header, row;
  if (!readCsvRow(reader, header)) throw ToolError(file.string() + ": empty: not a provenance file");
  // Gives the first column with that heading, or -1 if there is none.
  auto columnOf = [&](const char* name) -> int {
    for (size_t k = 0; k < header.fields.size(); ++k) {
      if (header.fields[k] == name) return static_cast<int>(k);
    }
    return -1;
  };
  const int cas = columnOf("cas"), column = columnOf("column");
  if (cas < 0 || column < 0) throw ToolError(file.string() + ": no columns \"cas\" and \"column\": not a provenance file");
  // In the order of Citation's fields: "temperature_c" is at index 2, so field(2) fills
  // temperature. These columns are optional, and a missing one gives empty text.
  const char* names[] = {"value", "unit", "temperature_c", "source", "reference", "address", "condition", "mark"};
  int places[std::size(names)];
  for (size_t k = 0; k < std::size(names); ++k) places[k] = columnOf(names[k]);
  Provenance provenance;
  while (readCsvRow(reader, row)) {
    solventdb::CasParse number = solventdb::parseCas(row.fields[static_cast<size_t>(cas)]);
    // A row whose CAS number does not parse is skipped, not reported.
    if (!number.error.empty()) continue;
    auto field = [&](size_t k) { return places[k] < 0 ? std::string() : row.fields[static_cast<size_t>(places[k])]; };
    // A later row with the same CAS number and column replaces the earlier one.
    provenance[{number.number, row.fields[static_cast<size_t>(column)]}] =
        Citation{field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7)};
  }
  return provenance;
}

// Only builds the path, without checking that the file exists; a ToolError from the directory
// search reaches the caller.
std::filesystem::path installedProvenance() { return findSampleDirectory(runningExecutable()) / "provenance.csv"; }

}  // namespace tools
