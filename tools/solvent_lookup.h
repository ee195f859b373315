#pragma once
// What show, replace and map share: a table read with its extensions, a solvent found by
// name or CAS number, and the citations of provenance.csv.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/synonyms.h"
#include "tools/table_file.h"

namespace tools {

// A table to search. Throws ToolError for a table the program refuses (too many records).
TableContents readSearchTable(const std::filesystem::path& file);

// The records a text names, in table order: those whose CAS number it is; else those
// whose name is the text, else those with a synonym that is the text, else every name
// holding it (the query's name matcher), else those whose formula it is in Hill order,
// typed in any case or order ("CH2Cl2", "ch3cn"). A Greek letter is read as the table
// spells it ("γ-valerolactone", "α-pinene"). `synonyms` may be null.
std::vector<size_t> findSolvents(const TableContents& table, const std::string& text, const SynonymList* synonyms);

// The one record a text names. Throws ToolError for none (naming the nearest names) and
// for several (naming them to choose from).
size_t findOneSolvent(const TableContents& table, const std::string& text, const SynonymList* synonyms,
                      const std::string& tableFile);

// The stored name as UTF-8 without its blank fill.
std::string shownName(const solventdb::SolventRecord& record);

// One row of provenance.csv.
struct Citation {
  std::string value, unit, temperature, source, reference, address, condition, mark;
};
// The citations by CAS number and column.
using Provenance = std::map<std::pair<uint64_t, std::string>, Citation>;

// Reads provenance.csv. Throws ToolError when it cannot be read or has no cas and column
// columns.
Provenance readProvenance(const std::filesystem::path& file);
// The provenance.csv installed beside the sample table (share/solvent, or the build's
// run directory).
std::filesystem::path installedProvenance();

}  // namespace tools
