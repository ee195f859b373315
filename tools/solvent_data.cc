// The command line of solvent-data: a table of subcommands, each a short function.
#include "tools/solvent_data.h"

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <iostream>
#include <new>
#include <string_view>

#include "common/message_text.h"
#include "tools/init_directory.h"
#include "tools/query.h"
#include "tools/query_command.h"
#include "tools/map.h"
#include "tools/replace.h"
#include "tools/show.h"
#include "tools/solvent_csv.h"
#include "tools/table_check.h"
#include "tools/table_file.h"
#include "tools/tool_error.h"
#include "tools/usage_error_text.h"

#ifndef SOLVENT_VERSION
#define SOLVENT_VERSION "unknown"
#endif

namespace tools {

namespace {

constexpr int usageError = 2;

// Every line the tool says goes out here, with the bytes that could drive a terminal
// written out: messages quote cells, headers, file names and arguments.
void say(std::ostream& out, std::string_view line) { out << common::escapeControls(line) << '\n'; }
void sayError(std::string_view text) { say(std::cerr, "solvent-data: " + std::string(text)); }
void sayAll(const char* kind, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) say(std::cerr, std::string("solvent-data: ") + kind + ": " + text);
}

// What the command line gave; each subcommand fills and reads its own fields.
struct Arguments {
  std::string source;  // the file read (import: the CSV; export, check: the table), init's directory
  std::string target;  // the file written (import: the table; export: the CSV)
  std::string printer = "plain";  // init's --printer
  QueryCommand query;
  ShowOptions show;
  ReplaceOptions replace;
  MapOptions map;
  // The file a message about an unexpected failure names.
  const std::string& subject() const { return source.empty() ? query.tableFile : source; }
};

void refuseTooMany(const TableContents& table, const std::string& tableFile) {
  if (!table.tooManyRecords) return;
  throw ToolError(tableFile + ": " + std::to_string(table.fileLength) + " bytes make more than " +
                  std::to_string(maxRecords) + " records, which the program refuses");
}

// --- import ---

void defineImport(CLI::App& command, Arguments& arguments) {
  command.add_option("SOLVENTS.csv", arguments.source, "the CSV file to read")->required();
  command.add_option("SOLVENT.DAT", arguments.target, "the table to write")->required();
}

int runImport(const Arguments& arguments) {
  const std::string& csvFile = arguments.source;
  const std::string& tableFile = arguments.target;
  const std::string bytes = readWholeFile(
      csvFile, largestCsvBytes,
      "more than " + std::to_string(largestCsvBytes >> 20) + " MiB, far more than a CSV of the largest table (" +
          std::to_string(maxRecords) +
          " solvents) needs; nothing was imported");
  ImportedTable table = importCsv(bytes, csvFile);
  sayAll("note", table.notes);
  // A file with a slip in every row would bury the rest: the first ones stand for them.
  constexpr size_t shownWarnings = 100;
  sayAll("warning", std::vector<std::string>(table.warnings.begin(),
                                             table.warnings.begin() +
                                                 static_cast<std::ptrdiff_t>(std::min(table.warnings.size(), shownWarnings))));
  if (table.warnings.size() > shownWarnings) {
    say(std::cerr, "solvent-data: warning: " + std::to_string(table.warnings.size() - shownWarnings) +
                       " more warnings like these; \"solvent-data check " + tableFile + "\" lists every one");
  }
  writeDestination(tableFile, tableBytes(table.records, table.extensions), csvFile);
  // A table written to the standard output leaves it to the table alone.
  say(tableFile == "-" ? std::cerr : std::cout,
      tableFile + ": " + std::to_string(table.records.size()) +
          (table.records.size() == 1 ? " solvent" : " solvents") + " written");
  return 0;
}

// --- export ---

void defineExport(CLI::App& command, Arguments& arguments) {
  command.add_option("SOLVENT.DAT", arguments.source, "the table to read")->required();
  command.add_option("SOLVENTS.csv", arguments.target, "the CSV file to write (standard output when left out or -)");
}

int runExport(const Arguments& arguments) {
  const std::string& tableFile = arguments.source;
  TableContents table = readTable(tableFile);
  refuseTooMany(table, tableFile);
  // The whole text is made first, so that a value that cannot be written stops the
  // export before anything is written.
  std::vector<std::string> warnings;
  std::string csv = exportCsv(table.records, table.extensions, tableFile, warnings);
  sayAll("warning", warnings);
  writeDestination(arguments.target.empty() ? "-" : arguments.target, csv, tableFile);
  return 0;
}

// --- check ---

void defineCheck(CLI::App& command, Arguments& arguments) {
  command.add_option("SOLVENT.DAT", arguments.source, "the table to check")->required();
}

int runCheck(const Arguments& arguments) {
  CheckReport report = checkTable(readTable(arguments.source), arguments.source);
  for (const std::string& line : report.lines) say(std::cout, line);
  return report.errors == 0 ? 0 : 1;
}

// --- init ---

void defineInit(CLI::App& command, Arguments& arguments) {
  arguments.source = ".";
  command.add_option("DIR", arguments.source, "the directory (the current one when left out)");
  command
      .add_option("--printer", arguments.printer,
                  "plain (the default: no set-up codes) or dot-matrix (the sample's ESC @ SI)")
      ->transform(CLI::IsMember({"plain", "dot-matrix"}, CLI::ignore_case));
}

int runInit(const Arguments& arguments) {
  const std::string& directory = arguments.source;
  std::filesystem::path sample = findSampleDirectory(runningExecutable());
  InitReport report = initDirectory(directory, sample,
                                    arguments.printer == "dot-matrix" ? PrinterKind::dotMatrix : PrinterKind::plain);
  std::string prefix = directory == "." ? std::string() : (std::filesystem::path(directory) / "").string();
  for (const std::string& line : report.lines) say(std::cout, prefix + line);
  if (report.made == 0) {
    say(std::cout, "nothing was missing");
  } else {
    say(std::cout, "from " + sample.string() + "; start the program " +
                       (directory == "." ? std::string("here") : "in " + directory) + " with: solvent");
  }
  return 0;
}

// --- query ---

void defineQuery(CLI::App& command, Arguments& arguments) { defineQueryOptions(command, arguments.query); }

int runQuery(const Arguments& arguments) { return runQueryCommand(arguments.query); }

// --- show ---

void defineShow(CLI::App& command, Arguments& arguments) {
  command.add_option("SOLVENT", arguments.show.solvent, "a name, a part of one, a synonym, a CAS number or a formula")->required();
  command.add_option("--table", arguments.show.table,
                     "the table (SOLVENT.DAT here when there is one, else the installed sample)");
  command.add_option("--provenance", arguments.show.provenance,
                     "the citations (the provenance.csv installed beside the sample)");
  command.add_option("--format", arguments.show.format, "text (the default) or json")
      ->transform(CLI::IsMember({"text", "json"}, CLI::ignore_case));
}

int runShowCommand(const Arguments& arguments) { return runShow(arguments.show); }

// --- replace ---

// The query's range options of the ten properties.
void addPropertyRanges(CLI::App& command, std::array<std::string, solventdb::propertyCount>& ranges) {
  for (const solventdb::Property& property : solventdb::properties) {
    command.add_option(std::string("--") + property.option, ranges[static_cast<size_t>(property.index)],
                       std::string(property.name) + ": MIN:MAX, MIN: or :MAX, as query takes it");
  }
}

void defineReplace(CLI::App& command, Arguments& arguments) {
  ReplaceOptions& replace = arguments.replace;
  command.add_option("SOLVENT", replace.solvent, "the solvent to replace: a name, a synonym, a CAS number or a formula");
  command.add_option("--hansen", replace.hansen, "or the point to be near: D,P,H in MPa\u00BD");
  command.add_option("--table", replace.table, "the table (SOLVENT.DAT here when there is one, else the installed sample)");
  command.add_option("--count", replace.count, "how many to list (10)");
  addPropertyRanges(command, replace.ranges);
  command.add_flag("--known", replace.known, "each range also needs the value recorded");
  defineExtensionFilterOptions(command, replace.filters);
}

int runReplaceCommand(const Arguments& arguments) { return runReplace(arguments.replace); }

// --- map ---

void defineMap(CLI::App& command, Arguments& arguments) {
  MapOptions& map = arguments.map;
  command.add_option("--x", map.x, "the value across: a number column or option (hansen_p_mpa05)");
  command.add_option("--y", map.y, "the value up (hansen_h_mpa05)");
  command.add_option("--output,-o", map.output, "the SVG file to write (standard output when left out or -)");
  command.add_option("--table", map.table, "the table (SOLVENT.DAT here when there is one, else the installed sample)");
  command.add_option("--replace", map.replace, "a solvent to mark with its nearest replacements");
  command.add_option("--count", map.count, "how many replacements to mark (5)");
  addPropertyRanges(command, map.ranges);
  defineExtensionFilterOptions(command, map.filters);
}

int runMapCommand(const Arguments& arguments) { return runMap(arguments.map); }

// --- the table ---

struct Subcommand {
  const char* name;
  const char* summary;
  const char* footer;  // ends in an example
  void (*define)(CLI::App&, Arguments&);
  int (*run)(const Arguments&);
  int failureStatus;  // the exit status when it fails
};

const Subcommand subcommands[] = {
    {"init", "Make a working directory with the sample table",
     "Puts the sample SOLVENT.DAT, the printer set-up PRTPARM.DAT and an empty LPT1 file\n"
     "(F2 prints into it) into DIR, making DIR when it is missing. A file that is there\n"
     "already is kept as it is. The sample is the one installed with this program.\n"
     "PRTPARM.DAT is empty by default (--printer plain): F2 then writes plain text, which\n"
     "reads as it is in LPT1 and turns into a PDF or goes to any printer through\n"
     "print-job.sh. --printer dot-matrix puts in the sample's codes (ESC @ resets the\n"
     "printer, SI makes 17 characters to the inch so the 132 columns fit) for a printer\n"
     "that speaks them. It asks nothing.\n"
     "Example:\n"
     "  solvent-data init ~/solvents && cd ~/solvents && solvent",
     defineInit, runInit, 1},
    {"import", "Write a new table from a CSV file",
     "The CSV file starts with a header row naming these columns in lower case, in any\n"
     "order; name and formula are needed, a property column left out is not recorded for\n"
     "any solvent, and other columns are not used (both are said once on standard error):\n"
     "  name                          up to 35 characters of code page 437\n"
     "  formula                       up to 12 characters, as C6H5CH3 or C7H8\n"
     "  molecular_weight\n"
     "  melting_point_c               degrees Celsius (stored with 273 added)\n"
     "  boiling_point_c               degrees Celsius (stored with 273 added)\n"
     "  water_solubility              1 to 5, or insoluble, sl. soluble, very soluble,\n"
     "                                miscible, decomposes\n"
     "  density_g_ml\n"
     "  dielectric_constant\n"
     "  dipole_moment_debye\n"
     "  viscosity_mpoise              millipoise (1 cP = 10 mP)\n"
     "  refractive_index\n"
     "  heat_of_vaporization_cal_mol  cal/mol (1 kJ/mol = 239.006 cal/mol)\n"
     "and, kept in bytes 87 to 255 of each record, which the program does not read:\n"
     "  cas                           67-64-1, checked by its check digit\n"
     "  hansen_d_mpa05, hansen_p_mpa05, hansen_h_mpa05   MPa\u00BD\n"
     "  flash_point_c, autoignition_c                    degrees Celsius\n"
     "  lower_flammability_pct, upper_flammability_pct   vol % in air\n"
     "  vapour_pressure_kpa           kPa at 25 \u00B0C\n"
     "  ich_class, ich_limit_ppm, ich_pde_mg_day          ICH Q3C class 1, 2 or 3, ppm, mg/day\n"
     "  iarc_group                    1, 2A, 2B or 3\n"
     "  ghs_h_codes                   H225 H319 EUH019 ..., or none\n"
     "The columns chem21_safety, chem21_health, chem21_environment, chem21_class and\n"
     "nfpa30_class are computed from these (see the manual); given, they are compared.\n"
     "An empty cell is a value that is not recorded. Texts are UTF-8; fields are\n"
     "separated by commas and may be quoted as RFC 4180 has it; lines end in LF or CR LF.\n"
     "What check calls an error stops the import with its line and column (a name or\n"
     "formula character stored as a control byte, a cell that is no value), and the\n"
     "table is then left as it was: it is replaced only when the whole new table is\n"
     "written. What check calls a warning (a blank or repeated name, a solubility that\n"
     "is no code, a temperature or weight that looks wrong) is said and kept.\n"
     "Example:\n"
     "  solvent-data import my-solvents.csv SOLVENT.DAT",
     defineImport, runImport, 1},
    {"export", "Write a table as a CSV file",
     "Writes the columns import reads, with the fewest digits that import back to the\n"
     "same stored values, so that importing the CSV file gives the same table. The table\n"
     "is read as the program reads it: a partial last record counts when it is longer\n"
     "than half a record. A value no CSV cell can carry (NaN, an infinity) stops the\n"
     "export before anything is written. A name or formula holding a control byte is\n"
     "written with a warning naming its record, since import refuses that row.\n"
     "Example:\n"
     "  solvent-data export SOLVENT.DAT solvents.csv",
     defineExport, runExport, 1},
    {"check", "Report what looks wrong in a table",
     "Reports the record count as the program will see it, then errors (what the\n"
     "program cannot work with: a name or formula holding a control byte, which the\n"
     "screen would act on; a value that is NaN or infinite) and warnings (a partial\n"
     "last record, blank and repeated names, a no-break space in a text, solubility\n"
     "codes outside 1 to 5, temperatures that look like Celsius stored without the\n"
     "273, a molecular weight that is not its formula's). Import applies the same\n"
     "rules. Exit status 0 when there is no error, 1 otherwise.\n"
     "Example:\n"
     "  solvent-data check SOLVENT.DAT",
     defineCheck, runCheck, 1},
    {"query", "Search a table as the program's form does", queryFooter, defineQuery, runQuery, usageError},
    {"show", "Show one solvent with every value's unit, source and mark",
     "Shows the solvent on one 80-column screen: the program's ten properties, the fire\n"
     "and regulatory data, the hazard statements, the Hansen parameters and the CHEM21\n"
     "scores and class, each with the source it was taken from (provenance.csv) and a\n"
     "mark: single (one table only), disagree (tables differ), condition (at another\n"
     "condition than the column's) or computed. SOLVENT is the whole name or the CAS\n"
     "number, or a part of the name that only one solvent has; when several have it\n"
     "their names are listed. Exit status 0 when a solvent was shown, 2 when the table\n"
     "is plainly no table (or the command is wrong), 1 otherwise.\n"
     "Examples:\n"
     "  solvent-data show acetone\n"
     "  solvent-data show 68-12-2 --format json",
     defineShow, runShowCommand, 1},
    {"replace", "List the solvents nearest one by Hansen distance",
     "Lists the solvents nearest SOLVENT (or the point --hansen D,P,H) by the Hansen\n"
     "distance Ra, Ra\u00B2 = 4(\u0394\u03B4D)\u00B2 + (\u0394\u03B4P)\u00B2 + (\u0394\u03B4H)\u00B2, each with its parameters, boiling point,\n"
     "flash point and CHEM21 class. The ranges of query (--bp 60:120, as the form reads\n"
     "them) and the filters on the safety data (--class-at-most problematic,\n"
     "--ich-class 3, --flash-point 23:, --without-hazard H360) narrow them; these list only\n"
     "solvents that record the value. Solvents without parameters are left out and\n"
     "counted. When the nearest are hazardous, a note says so. Exit status 0 when a\n"
     "solvent is listed, 1 when none is.\n"
     "Examples:\n"
     "  solvent-data replace DMF --class-at-most problematic\n"
     "  solvent-data replace dichloromethane --bp 30:90 --count 5\n"
     "  solvent-data replace --hansen 18,9,7 --ich-class 3",
     defineReplace, runReplaceCommand, usageError},
    {"map", "Draw the solvents in a plane of two values as an SVG picture",
     "Writes an SVG of the solvents in the Hansen \u03B4P-\u03B4H plane (or --x and --y: any\n"
     "two number columns), each a dot coloured by its CHEM21 class, with axes in their\n"
     "units and a legend. With ranges or filters (those of replace) the matches are\n"
     "marked and named; with --replace a solvent and its nearest replacements by Ra are\n"
     "(the ranges and filters then choose the replacements). Open it in a web browser,\n"
     "or make a PNG: rsvg-convert map.svg > map.png.\n"
     "Examples:\n"
     "  solvent-data map -o solvents.svg\n"
     "  solvent-data map --replace DMF --class-at-most problematic -o dmf.svg\n"
     "  solvent-data map --x bp --y flash-point --ich-class 2 -o class2.svg",
     defineMap, runMapCommand, usageError},
};

// The one place a failure is told: a ToolError names its file and what was wrong; what
// the library throws is put in the same words, never in its own.
int runSubcommand(const Subcommand& subcommand, const Arguments& arguments) {
  try {
    return subcommand.run(arguments);
  } catch (const NotATableError& error) {
    sayError(error.text);
    return usageError;
  } catch (const ToolError& error) {
    sayError(error.text);
  } catch (const UsageError& error) {
    sayError(std::string(subcommand.name) + ": " + error.text);
    return usageError;
  } catch (const std::bad_alloc&) {
    sayError(arguments.subject() + ": out of memory");
  } catch (const std::filesystem::filesystem_error& error) {
    sayError(error.path1().string() + ": " + error.code().message());
  } catch (const std::exception&) {
    sayError(arguments.subject() + ": the " + subcommand.name + " stopped on an unexpected failure");
  }
  return subcommand.failureStatus;
}

}  // namespace

int runSolventData(int argc, char** argv) {
  // A file-size limit is then a failed write ("File too large"), which removes the
  // temporary file and says so, instead of a signal that ends the tool at once.
  ::signal(SIGXFSZ, SIG_IGN);
  CLI::App app{"Makes, reads back and checks solvent tables (SOLVENT.DAT).", "solvent-data"};
  app.set_version_flag("--version", "solvent-data " SOLVENT_VERSION);
  app.require_subcommand(1);
  app.footer(
      "From install to the first search:\n"
      "  solvent-data init ~/solvents     # a working directory with the sample table\n"
      "  cd ~/solvents\n"
      "  solvent                          # type criteria, F1 lists, F2 prints, Escape ends\n"
      "\n"
      "Exit status: 0 when done (check: nothing wrong; query: something matched), 1 on a\n"
      "failure (check: something wrong; query: nothing matched), 2 on a usage error.\n"
      "\"solvent-data SUBCOMMAND --help\" tells more.");
  Arguments arguments;
  // The subcommand comes first. When it is one of them only its options are made: making
  // every subcommand's takes about as long as a small query itself.
  const bool named = argc > 1 && std::any_of(std::begin(subcommands), std::end(subcommands), [&](const Subcommand& s) {
                       return std::strcmp(s.name, argv[1]) == 0;
                     });
  std::vector<std::pair<const CLI::App*, const Subcommand*>> chosen;
  for (const Subcommand& subcommand : subcommands) {
    CLI::App* command = app.add_subcommand(subcommand.name, subcommand.summary);
    if (named && std::strcmp(subcommand.name, argv[1]) != 0) continue;
    command->footer(subcommand.footer);
    subcommand.define(*command, arguments);
    chosen.emplace_back(command, &subcommand);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    for (const std::string& line : usageErrorText(app, error, argc, argv)) sayError(line);
    return usageError;
  }
  for (const auto& [command, subcommand] : chosen) {
    if (command->parsed()) return runSubcommand(*subcommand, arguments);
  }
  return usageError;
}

}  // namespace tools
