// solvent-data run as a process, as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solventdb/database.h"
#include "solventdb/record_extension.h"
#include "solventdb/record_layout.h"
#include "tests/support/command_run.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using solventdb::SolventRecord;

const std::string header =
    "name,formula,molecular_weight,melting_point_c,boiling_point_c,water_solubility,"
    "density_g_ml,dielectric_constant,dipole_moment_debye,viscosity_mpoise,refractive_index,"
    "heat_of_vaporization_cal_mol\n";

using testsupport::readFile;
using testsupport::writeFile;

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

SolventRecord namedRecord(const std::string& name) {
  SolventRecord record;
  record.name = padded(name, solventdb::nameLength);
  return record;
}

// A table file; bytes 87 to 255 of each record hold `filler`.
std::string tableOf(const std::vector<SolventRecord>& records, char filler = ' ') {
  std::string bytes(records.size() * solventdb::recordSize, filler);
  for (size_t n = 0; n < records.size(); ++n) {
    solventdb::encodeRecord(records[n], reinterpret_cast<unsigned char*>(bytes.data()) + n * 256);
  }
  return bytes;
}

std::vector<SolventRecord> recordsOf(const std::string& bytes) {
  std::vector<SolventRecord> records;
  for (size_t at = 0; at + 256 <= bytes.size(); at += 256) {
    records.push_back(solventdb::decodeRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + at));
  }
  return records;
}

uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// Bytes 0 to 86 of every record: what the program reads.
std::vector<std::string> usedBytes(const std::string& table) {
  std::vector<std::string> used;
  for (size_t at = 0; at < table.size(); at += 256) used.push_back(table.substr(at, solventdb::usedBytes));
  return used;
}

using ToolRun = testsupport::CommandResult;

class SolventDataTool : public ::testing::Test {
 protected:
  fs::path at(const std::string& name) const { return dir / name; }

  // Runs the tool in the test's directory; the arguments are read as a shell reads them.
  ToolRun run(const std::string& arguments) const {
    return testsupport::runShell("\"$TOOL\" " + arguments, testsupport::CommandOptions().in(dir).with("TOOL=" SOLVENT_DATA_TOOL));
  }

  std::vector<std::string> filesInDirectory() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::ScratchDirectory scratch;
  fs::path dir = scratch.path;
};

// --- the command line ---

TEST_F(SolventDataTool, HelpAndVersionExitZero) {
  struct Case {
    const char* arguments;
    const char* shown;
  };
  const Case cases[] = {
      {"--help", "import"},
      {"--help", "2 on a usage error"},
      {"import --help", "heat_of_vaporization_cal_mol"},
      {"import -h", "water_solubility"},
      {"export --help", "standard output"},
      {"check --help", "Import applies the same"},
      {"init --help", "solvent-data init ~/solvents && cd ~/solvents && solvent"},
      {"query --help", "solvent-data query SOLVENT.DAT --bp 60:100"},
      {"query --help", "a bound may end in cP, mPa.s"},
      {"--help", "solvent-data init ~/solvents"},
      {"--version", "1.0.0"},
  };
  for (const Case& c : cases) {
    ToolRun result = run(c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments;
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << c.arguments << "\n" << result.out;
  }
  // Every subcommand's help ends in an example of it.
  for (const char* subcommand : {"import", "export", "check", "init", "query"}) {
    ToolRun result = run(std::string(subcommand) + " --help");
    EXPECT_NE(result.out.find(std::string("\n  solvent-data ") + subcommand + " "), std::string::npos)
        << subcommand << "\n" << result.out;
  }
}

TEST_F(SolventDataTool, UsageErrorsExitTwo) {
  for (const char* arguments : {"", "import in.csv", "export", "check a.dat b.dat", "import --bogus a b",
                                "frobnicate", "export a b c"}) {
    ToolRun result = run(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_FALSE(result.err.empty()) << arguments;
  }
  EXPECT_TRUE(filesInDirectory().empty());
}

TEST_F(SolventDataTool, AMisspeltSubcommandOrOptionIsNamedWithTheNearestOne) {
  struct Case {
    const char* arguments;
    const char* said;
  };
  const Case cases[] = {
      {"improt in.csv SOLVENT.DAT", "solvent-data: unknown subcommand \"improt\"; did you mean \"import\"?\n"},
      {"qeury SOLVENT.DAT", "did you mean \"query\"?"},
      {"frobnicate", "unknown subcommand \"frobnicate\"; the subcommands are init, import, export, check, query, show, replace, map\n"},
      {"", "no subcommand given; the subcommands are init, import"},
      {"query SOLVENT.DAT --visc :10",
       "solvent-data: query: unknown option \"--visc\"; did you mean \"--viscosity\"?\n"
       "solvent-data: \"solvent-data query --help\" tells more\n"},
      {"query SOLVENT.DAT --visc=:10", "query: unknown option \"--visc\"; did you mean \"--viscosity\"?"},
      {"query SOLVENT.DAT --fromat csv", "query: unknown option \"--fromat\"; did you mean \"--format\"?"},
      {"import --bogus a b", "import: unknown option \"--bogus\"\n"},
      {"export --sort bp a", "export: unknown option \"--sort\"\n"},
      {"--versoin", "solvent-data: unknown option \"--versoin\"; did you mean \"--version\"?"},
      {"check", "check: SOLVENT.DAT is required\nsolvent-data: \"solvent-data check --help\" tells more\n"},
  };
  for (const Case& c : cases) {
    ToolRun result = run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << c.arguments << "\n" << result.err;
  }
  EXPECT_TRUE(filesInDirectory().empty());
}

// A crafted cell, header, file name or argument reaches the terminal written out, so it
// cannot erase or recolour the message around it.
TEST_F(SolventDataTool, MessagesWriteOutControlBytesFromCellsNamesAndArguments) {
  writeFile(at("cell.csv"), "name,formula,density_g_ml\nAcetone,C3H6O,\"\x1b[2K\x08" "0.79\"\n");
  writeFile(at("head.csv"), "name,formula,\x1b]0;x\x07notes\nAcetone,C3H6O,\n");
  writeFile(at("c1.csv"), "name,formula,\xc2\x9b" "31mnotes,\xff\nAcetone,C3H6O,,\n");
  struct Case {
    const char* arguments;
    const char* said;
  };
  const Case cases[] = {
      {"import cell.csv out.dat", "\"\\x1b[2K\\x080.79\" is not a number"},
      {"import head.csv out.dat", "the column \"\\x1b]0;x\\x07notes\" is not used"},
      {"import c1.csv out.dat", "\"\\u009b31mnotes\", \"\\xff\""},
      {"check \"$(printf '\\033[31mred.dat')\"", "cannot open \\x1b[31mred.dat: No such file"},
      {"query SOLVENT.DAT --name \"$(printf '\\233')\"", "--name"},
      {"query SOLVENT.DAT \"$(printf -- '--\\033[2K')\"", "unknown option \"--\\x1b[2K\""},
      {"\"$(printf '\\033[2Kimport')\"", "unknown subcommand \"\\x1b[2Kimport\""},
  };
  for (const Case& c : cases) {
    ToolRun result = run(c.arguments);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << c.arguments << "\n" << result.err;
    for (char byte : result.err + result.out) {
      const auto b = static_cast<unsigned char>(byte);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7f && b != 0x9b && b != 0xff)) << c.arguments << "\n" << result.err;
    }
  }
}

// --- import ---

TEST_F(SolventDataTool, ImportReadsAnyColumnOrderQuotingAndLineEnds) {
  // A byte order mark, CR LF line ends, a blank line, an extra column, quoted fields with
  // commas and doubled quotes, and a last line without a line end.
  writeFile(at("in.csv"),
            "\xEF\xBB\xBF"
            "formula,name,notes,molecular_weight,melting_point_c,boiling_point_c,water_solubility,"
            "density_g_ml,dielectric_constant,dipole_moment_debye,viscosity_mpoise,refractive_index,"
            "heat_of_vaporization_cal_mol\r\n"
            "C3H6O,Acetone,\"ignored, really\",58.08,-94.7,56.05,Miscible,0.7845,21.01,2.88,3.06,1.3588,7290\r\n"
            "\r\n"
            "\"C6H6\",\"Benzene, \"\"dry\"\"\",,78.11,5.49, 80.09 ,2,,,0,,,\r\n"
            "H2O,Water,,18.015,0,100,very soluble,+1,80.1,1.85,10.02,1.333,9717");
  ToolRun result = run("import in.csv OUT.DAT");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("3 solvents"), std::string::npos) << result.out;

  std::string table = readFile(at("OUT.DAT"));
  ASSERT_EQ(table.size(), 3u * 256);
  std::vector<SolventRecord> records = recordsOf(table);
  EXPECT_EQ(records[0].name, padded("Acetone", 35));
  EXPECT_EQ(records[0].formula, padded("C3H6O", 12));
  EXPECT_EQ(records[0].molecularWeight, 58.08f);
  EXPECT_EQ(bitsOf(records[0].meltingPoint), bitsOf(static_cast<float>(-94.7 + 273.0)));
  EXPECT_EQ(bitsOf(records[0].boilingPoint), bitsOf(static_cast<float>(56.05 + 273.0)));
  EXPECT_EQ(records[0].solubilityClass, 4.0f);
  EXPECT_EQ(records[0].density, 0.7845f);
  EXPECT_EQ(records[0].heatOfVaporization, 7290.0f);

  EXPECT_EQ(records[1].name, padded("Benzene, \"dry\"", 35));
  EXPECT_EQ(records[1].formula, padded("C6H6", 12));
  EXPECT_EQ(bitsOf(records[1].boilingPoint), bitsOf(static_cast<float>(80.09 + 273.0)));
  EXPECT_EQ(records[1].solubilityClass, 2.0f);
  EXPECT_EQ(records[1].density, -1.0f);            // empty: not recorded
  EXPECT_EQ(bitsOf(records[1].dipoleMoment), 0u);  // 0 is a value
  EXPECT_EQ(records[1].heatOfVaporization, -1.0f);

  EXPECT_EQ(records[2].meltingPoint, 273.0f);
  EXPECT_EQ(records[2].boilingPoint, 373.0f);
  EXPECT_EQ(records[2].solubilityClass, 3.0f);
  EXPECT_EQ(records[2].density, 1.0f);

  for (size_t at = 0; at < table.size(); at += 256) {
    EXPECT_EQ(table.substr(at + 87, 169), std::string(169, ' ')) << "record at " << at;
  }
}

TEST_F(SolventDataTool, ImportConvertsTextsToCodePage437) {
  // 35 accented letters take 70 bytes of UTF-8 but fit the name's 35 bytes.
  std::string e35;
  for (int k = 0; k < 35; ++k) e35 += "\xC3\xA9";
  writeFile(at("in.csv"), header + "\xCE\xB1-Pin\xC3\xA8ne \xC2\xB0,C10H16,,,,,,,,,,\n" + e35 +
                              ",\xC3\x9F\xC3\xBC,,,,,,,,,,\n");
  ToolRun result = run("import in.csv OUT.DAT");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<SolventRecord> records = recordsOf(readFile(at("OUT.DAT")));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, padded("\xE0-Pin\x8Ane \xF8", 35));
  EXPECT_EQ(records[0].formula, padded("C10H16", 12));
  EXPECT_EQ(records[1].name, std::string(35, '\x82'));
  EXPECT_EQ(records[1].formula, padded("\xE1\x81", 12));
}

TEST_F(SolventDataTool, ImportRefusesSubscriptCharacterTheCodePageLacks) {
  writeFile(at("in.csv"), header + "Water,H\xE2\x82\x82O,,,,,,,,,,\n");
  ToolRun result = run("import in.csv OUT.DAT");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("in.csv, line 2, column 2 (formula): the character \"\xE2\x82\x82\" (U+2082) "
                            "(character 2) is not in code page 437"),
            std::string::npos)
      << result.err;
}

struct ImportFault {
  const char* what;
  std::string csv;
  std::string message;  // the part of the one line on stderr that names the place
};

std::string row(const std::string& cells) { return cells + "\n"; }

const std::string good = row("Acetone,C3H6O,58.08,-94.7,56.05,4,0.7845,21.01,2.88,3.06,1.3588,7290");

TEST_F(SolventDataTool, EveryImportFaultNamesItsLineAndColumnAndWritesNothing) {
  const ImportFault faults[] = {
      {"number", header + good + row("Benzene,C6H6,12x,,,,,,,,,"),
       "in.csv, line 3, column 3 (molecular_weight): \"12x\" is not a number"},
      {"two points", header + row("Benzene,C6H6,,,,,1.2.3,,,,,"),
       "line 2, column 7 (density_g_ml): \"1.2.3\" is not a number"},
      {"nan", header + row("Benzene,C6H6,,,,,,nan,,,,"),
       "line 2, column 8 (dielectric_constant): \"nan\" is not a number"},
      {"infinity", header + row("Benzene,C6H6,,,,,,,,inf,,"),
       "line 2, column 10 (viscosity_mpoise): \"inf\" is not a number"},
      {"decimal comma", header + row("Benzene,C6H6,,,,,,,,,\"1,5\","),
       "line 2, column 11 (refractive_index): \"1,5\" is not a number: it holds a comma (write the decimal "
       "point as . and no thousands separator)"},
      {"thousands separator", header + row("Benzene,C6H6,,,,,,,,,,\"7,290\""),
       "line 2, column 12 (heat_of_vaporization_cal_mol): \"7,290\" is not a number: it holds a comma"},
      {"too large", header + row("Benzene,C6H6,,,,,,,,,,1e39"),
       "line 2, column 12 (heat_of_vaporization_cal_mol): \"1e39\" is beyond the range of single precision"},
      {"temperature too large", header + row("Benzene,C6H6,,,4e38,,,,,,,"),
       "line 2, column 5 (boiling_point_c): \"4e38\" is beyond the range"},
      {"stored -1", header + row("Benzene,C6H6,,,,,-1,,,,,"),
       "line 2, column 7 (density_g_ml): \"-1\" would be stored as -1"},
      {"rounds to -1", header + row("Benzene,C6H6,,,,,,,-1.00000001,,,"),
       "line 2, column 9 (dipole_moment_debye): \"-1.00000001\" would be stored as -1"},
      {"temperature stored -1", header + row("Benzene,C6H6,,-274,,,,,,,,"),
       "line 2, column 4 (melting_point_c): \"-274\" would be stored as -1"},
      {"solubility word", header + row("Benzene,C6H6,,,,soluble,,,,,,"),
       "line 2, column 6 (water_solubility): \"soluble\" is neither a code 1 to 5 nor one of insoluble, "
       "sl. soluble, very soluble, miscible, decomposes"},
      {"character outside the code page", header + row("\xE4\xB8\xAD,C6H6,,,,,,,,,,"),
       "line 2, column 1 (name): the character \"\xE4\xB8\xAD\" (U+4E2D) (character 1) is not in code page 437"},
      {"invalid UTF-8", header + row("Ac\xE9tone,C3H6O,,,,,,,,,,"),
       "line 2, column 1 (name): the byte 0xE9 (character 3) is not valid UTF-8"},
      {"control character", header + row("Ace\ttone,C3H6O,,,,,,,,,,"),
       "line 2, column 1 (name): the control character U+0009 (character 4) cannot be stored"},
      {"name too long", header + row(std::string(36, 'n') + ",C,,,,,,,,,,"),
       "line 2, column 1 (name): the text is 36 bytes long in code page 437; at most 35 fit"},
      {"formula too long", header + row("Benzene,C6H6C6H6C6H6C,,,,,,,,,,"),
       "line 2, column 2 (formula): the text is 13 bytes long in code page 437; at most 12 fit"},
      {"stored as a control byte", header + row("Bad \u263A,X,,,,,,,,,,"),
       "line 2, column 1 (name): the character \"\u263A\" (U+263A, character 5) is stored as the control byte "
       "0x01, which the screen would act on"},
      {"formula stored as delete", header + row("Odd,C\u2302,,,,,,,,,,"),
       "line 2, column 2 (formula): the character \"\u2302\" (U+2302, character 2) is stored as the control byte 0x7F"},
      {"no-break space in a number", header + row("Benzene,C6H6,,,,,,,,,,7\u00A0290"),
       "line 2, column 12 (heat_of_vaporization_cal_mol): \"7\u00A0290\" is not a number: it holds a no-break "
       "space (U+00A0, character 2)"},
      {"minus sign in a number", header + row("Benzene,C6H6,,\u22125.5,,,,,,,,"),
       "line 2, column 4 (melting_point_c): \"\u22125.5\" is not a number: it holds a minus sign (write -) "
       "(U+2212, character 1)"},
      {"semicolons", "name;formula;density_g_ml\nBenzene;C6H6;0,8765\n",
       "in.csv, line 1: the header has no comma; the file looks semicolon-separated"},
      {"tabs", "\nname\tformula\nBenzene\tC6H6\n", "in.csv, line 2: the header has no comma; the file looks tab-separated"},
      {"quote inside a plain field", header + row("Ace\"tone,C3H6O,,,,,,,,,,"),
       "line 2, column 1: a quote inside a field that does not start with one"},
      {"text after a closing quote", header + row("Acetone,\"C3H6O\"x,,,,,,,,,,"),
       "line 2, column 2: text after the closing quote"},
      {"line break in a quoted field", header + good + row("\"Acetone\nBenzene\",,,,,,,,,,,"),
       "line 3, column 1: the quoted field is not closed on its line"},
      {"unclosed quote", header + row("Acetone,C3H6O,,,,,,,,,,\"7290"),
       "line 2, column 12: the quoted field is not closed on its line"},
      {"lone carriage return", header + row("Acetone,C3\rH6O,,,,,,,,,,"),
       "line 2, column 2: a carriage return that does not end the line"},
      {"zero byte", header + row(std::string("Acetone,C3H6O,,", 15) + std::string(1, '\0') + ",,,,,,,,,"),
       "line 2, column 4: a zero byte"},
      {"too few fields", header + good + row("Benzene,C6H6,78.11"),
       "line 3, column 4: the line ends after 3 fields, but the header has 12"},
      {"too many fields", header + row("Benzene,C6H6,,,,,,,,,,,extra"),
       "line 2, column 13: a field beyond the header's 12 columns"},
      {"no name column", "formula,density_g_ml\n" + row("C6H6,0.8765"),
       "in.csv, line 1: the header has no column \"name\""},
      {"no formula column", "name\n" + row("Benzene"), "in.csv, line 1: the header has no column \"formula\""},
      {"name column in another case", "Name,formula\n" + row("Benzene,C6H6"),
       "in.csv, line 1, column 1: the column \"Name\" is written \"name\" (column names are lower case)"},
      {"property column in another case", "name,formula,Boiling_Point_C\n" + row("Benzene,C6H6,80.1"),
       "in.csv, line 1, column 3: the column \"Boiling_Point_C\" is written \"boiling_point_c\""},
      {"repeated column", "name,x," + header,
       "in.csv, line 1, column 3: the column \"name\" appears again (first in column 1)"},
      {"empty file", "", "in.csv, line 1: no header row"},
      {"blank lines only", "\n  \n\t\n", "in.csv, line 1: no header row"},
  };
  for (const ImportFault& fault : faults) {
    writeFile(at("in.csv"), fault.csv);
    ToolRun result = run("import in.csv OUT.DAT");
    EXPECT_EQ(result.status, 1) << fault.what;
    EXPECT_NE(result.err.find(fault.message), std::string::npos) << fault.what << "\n" << result.err;
    EXPECT_EQ(result.err.rfind("solvent-data: ", 0), 0u) << fault.what << "\n" << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << fault.what << "\n" << result.err;
    EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"in.csv"}) << fault.what;
    fs::remove(at("OUT.DAT"));
  }
}

TEST_F(SolventDataTool, SolubilityOutsideTheCodesIsKeptWithAWarning) {
  writeFile(at("in.csv"), header + row("Odd,X,,,,7,,,,,,") + row("Half,Y,,,,2.5,,,,,,"));
  ToolRun result = run("import in.csv OUT.DAT");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("warning: in.csv, line 2, column 6 (water_solubility): the water solubility 7 is not "
                            "a code 1 to 5 (the program shows no text)"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("line 3, column 6"), std::string::npos) << result.err;
  std::vector<SolventRecord> records = recordsOf(readFile(at("OUT.DAT")));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].solubilityClass, 7.0f);
  EXPECT_EQ(records[1].solubilityClass, 2.5f);
}

// A value no solvent can have is said, with its line and column, and kept: the table is
// the user's. A temperature below absolute zero is no temperature and stops the import.
TEST_F(SolventDataTool, ImplausibleValuesAreSaidAndBelowAbsoluteZeroIsRefused) {
  struct Case {
    const char* cells;  // a row after the name and the formula
    const char* said;
  };
  const Case cases[] = {
      {"58.08,,,,78.9,,,,,", "column 7 (density_g_ml): the density 78.9 g/mL is not plausible for a solvent (0.3 to 4 g/mL)"},
      {"58.08,,,,,,,,13.3,", "column 11 (refractive_index): the refractive index 13.3 is not plausible for a solvent (1 to 2)"},
      {"0.5,,,,,,,,,", "column 3 (molecular_weight): the molecular weight 0.5 g/mol is not plausible"},
      {",,,,,,,,,95000", "column 12 (heat_of_vaporization_cal_mol): the heat of vaporization 95000 cal/mol is not plausible"},
      {",,5600,,,,,,,", "column 5 (boiling_point_c): the boiling point 5600 \xC2\xB0" "C is not plausible for a solvent (at most 600"},
      {",,,,,,40,,,", "column 9 (dipole_moment_debye): the dipole moment 40 D is not plausible"},
  };
  for (const Case& c : cases) {
    writeFile(at("in.csv"), header + "Acetone,C3H6O," + c.cells + "\n");
    ToolRun result = run("import in.csv OUT.DAT");
    EXPECT_EQ(result.status, 0) << c.cells << "\n" << result.err;
    EXPECT_NE(result.err.find(std::string("warning: in.csv, line 2, ") + c.said), std::string::npos)
        << c.cells << "\n" << result.err;
    EXPECT_EQ(recordsOf(readFile(at("OUT.DAT"))).size(), 1u);
    fs::remove(at("OUT.DAT"));
  }
  // Absolute zero itself is a temperature; below it is none.
  writeFile(at("in.csv"), header + "Helium,He,4.0026,-273.15,,,,,,,,\n");
  EXPECT_EQ(run("import in.csv OUT.DAT").status, 0);
  for (const char* cells : {"-300,", ",-280.5"}) {
    writeFile(at("in.csv"), header + "Cold,X,," + cells + ",,,,,,,\n");
    fs::remove(at("OUT.DAT"));
    ToolRun result = run("import in.csv OUT.DAT");
    EXPECT_EQ(result.status, 1) << cells;
    EXPECT_NE(result.err.find("is below absolute zero (-273.15 \xC2\xB0" "C)"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("in.csv, line 2, column"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(at("OUT.DAT")));
  }
}

// A slip in every row gives the first warnings and a count of the rest, not one line
// for each of 32,767 rows; check lists them all.
TEST_F(SolventDataTool, ImportShowsTheFirstHundredWarningsAndCountsTheRest) {
  std::string csv = header;
  for (int n = 1; n <= 150; ++n) csv += "Solvent " + std::to_string(n) + ",,,,,,,,,,13.3,\n";
  writeFile(at("in.csv"), csv);
  ToolRun result = run("import in.csv OUT.DAT");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 101) << result.err;
  EXPECT_NE(result.err.find("in.csv, line 101, column 11"), std::string::npos);
  EXPECT_EQ(result.err.find("in.csv, line 102,"), std::string::npos);
  EXPECT_NE(result.err.find("solvent-data: warning: 50 more warnings like these; \"solvent-data check OUT.DAT\" "
                            "lists every one\n"),
            std::string::npos)
      << result.err;
  const std::string checked = run("check OUT.DAT").out;
  EXPECT_EQ(std::count(checked.begin(), checked.end(), '\n'), 152);  // the count, 150 warnings, the sum
}

// --- the atomic replace ---

TEST_F(SolventDataTool, FailedImportLeavesTheOldTableUntouched) {
  std::string old = tableOf({namedRecord("Old table")});
  writeFile(at("SOLVENT.DAT"), old);
  ::chmod(at("SOLVENT.DAT").c_str(), 0640);

  // The fault is on the last line, after every other record has been read.
  writeFile(at("in.csv"), header + good + row("Water,H2O,18.015,0,100,4,0.9982,80.1,1.85,10.02,1.333,oops"));
  ToolRun failed = run("import in.csv SOLVENT.DAT");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(readFile(at("SOLVENT.DAT")), old);
  EXPECT_EQ(filesInDirectory(), (std::vector<std::string>{"SOLVENT.DAT", "in.csv"}));

  writeFile(at("in.csv"), header + good);
  ToolRun done = run("import in.csv SOLVENT.DAT");
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(recordsOf(readFile(at("SOLVENT.DAT")))[0].name, padded("Acetone", 35));
  EXPECT_EQ(filesInDirectory(), (std::vector<std::string>{"SOLVENT.DAT", "in.csv"}));
  EXPECT_EQ(fs::status(at("SOLVENT.DAT")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SolventDataTool, UnwritableTargetFailsWithTheFileNamed) {
  writeFile(at("in.csv"), header + good);
  ToolRun result = run("import in.csv missing/SOLVENT.DAT");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot write missing/SOLVENT.DAT"), std::string::npos) << result.err;
  ToolRun unreadable = run("import nothing.csv SOLVENT.DAT");
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_NE(unreadable.err.find("cannot open nothing.csv"), std::string::npos) << unreadable.err;
  EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"in.csv"});
}

// --- export and the round trips ---

TEST_F(SolventDataTool, CsvToTableToCsvGivesTheSameText) {
  // Written as export writes: shortest digits, solubility words, quotes only where needed.
  const std::string csv =
      header +
      "Acetone,C3H6O,58.08,-94.7,56.05,miscible,0.7845,21.01,2.88,3.06,1.3588,7290\n"
      "\"Benzene, \"\"dry\"\"\",C6H6,78.11,5.49,80.09,sl. soluble,,,0,,,\n"
      "\" leading blank\",,0.1,-273,0,insoluble,-0,1e-45,3.4028235e+38,1e+20,2.5e-07,123456792\n"
      "\xCE\xB1-Pin\xC3\xA8ne \xC2\xB0,\xE2\x94\x80\xE2\x95\xAC,,1e+30,-272.99,2.5,7,,,,,\n"
      "Blank cells,,,,,,,,,,,\n"
      ",,,,,very soluble,,,,,,\n";
  writeFile(at("in.csv"), csv);
  ToolRun imported = run("import in.csv T.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  ToolRun exported = run("export T.DAT");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, csv);
  ToolRun toFile = run("export T.DAT out.csv");
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(readFile(at("out.csv")), csv);
}

// Finite values of every kind: whole, tiny, huge, subnormal, negative zero.
float randomValue(std::mt19937& random) {
  switch (random() % 6) {
    case 0: return -1.0f;
    case 1: return static_cast<float>(random() % 20000) / 8.0f;
    case 2: return -0.0f;
    case 3: return std::numeric_limits<float>::denorm_min() * static_cast<float>(random() % 1000);
    default: {
      float value;
      do value = std::bit_cast<float>(static_cast<uint32_t>(random())); while (!std::isfinite(value));
      return value;
    }
  }
}

// Temperatures anywhere a table may hold them, to the last bit.
float randomTemperature(std::mt19937& random) {
  if (random() % 5 == 0) return -1.0f;
  float low = std::bit_cast<float>(0x3F800000u), high = 20000.0f;  // 1 K to 20000 K
  uint32_t span = bitsOf(high) - bitsOf(low);
  return std::bit_cast<float>(bitsOf(low) + static_cast<uint32_t>(random() % span));
}

std::string randomText(std::mt19937& random, size_t width) {
  std::string text(random() % (width + 1), ' ');
  // Every byte the screen shows: all but the control bytes.
  for (char& c : text) c = static_cast<char>(0x20 + random() % 0xE0);
  for (char& c : text) c = c == '\x7F' ? '~' : c;
  return padded(text, width);
}

TEST_F(SolventDataTool, TableToCsvToTableKeepsBytes0To86) {
  std::mt19937 random(20240607);
  std::vector<SolventRecord> records;
  for (int n = 0; n < 400; ++n) {
    SolventRecord record;
    record.name = randomText(random, 35);
    record.name.replace(0, 4, std::to_string(1000 + n));  // names must differ
    record.formula = randomText(random, 12);
    record.molecularWeight = randomValue(random);
    record.meltingPoint = randomTemperature(random);
    record.boilingPoint = randomTemperature(random);
    record.solubilityClass = random() % 2 ? static_cast<float>(1 + random() % 5) : randomValue(random);
    record.density = randomValue(random);
    record.dielectricConstant = randomValue(random);
    record.dipoleMoment = randomValue(random);
    record.viscosity = randomValue(random);
    record.refractiveIndex = randomValue(random);
    record.heatOfVaporization = randomValue(random);
    records.push_back(record);
  }
  // Bytes 87 to 255 are never read; a last partial record of 200 bytes counts.
  std::string table = tableOf(records, '\x7E');
  table.resize(table.size() - 56);
  writeFile(at("T.DAT"), table);

  ToolRun exported = run("export T.DAT t.csv");
  ASSERT_EQ(exported.status, 0) << exported.err;
  ToolRun imported = run("import t.csv BACK.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  std::string back = readFile(at("BACK.DAT"));
  ASSERT_EQ(back.size(), records.size() * 256);
  std::vector<std::string> expected = usedBytes(table), actual = usedBytes(back);
  for (size_t n = 0; n < records.size(); ++n) EXPECT_EQ(actual[n], expected[n]) << "record " << n + 1;
}

TEST_F(SolventDataTool, EveryCodePageByteTheScreenShowsRoundTripsThroughUtf8) {
  std::vector<SolventRecord> records;
  for (int first = 0x20; first < 256; first += 35) {
    SolventRecord record;
    for (int k = 0; k < 35; ++k) record.name[static_cast<size_t>(k)] = static_cast<char>(std::min(first + k, 255));
    for (int k = 0; k < 12; ++k) record.formula[static_cast<size_t>(k)] = static_cast<char>(0x80 + (first + k) % 0x80);
    std::replace(record.name.begin(), record.name.end(), '\x7F', '~');
    records.push_back(record);
  }
  writeFile(at("T.DAT"), tableOf(records));
  ToolRun exported = run("export T.DAT t.csv");
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::string csv = readFile(at("t.csv"));
  EXPECT_NE(csv.find("\xC2\xB0"), std::string::npos);  // byte 248 as the degree sign
  ToolRun imported = run("import t.csv BACK.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(usedBytes(readFile(at("BACK.DAT"))), usedBytes(tableOf(records)));
}

TEST_F(SolventDataTool, RepeatedAndBlankNamesGoThroughExportAndImportWithWarnings) {
  SolventRecord water = namedRecord("Water");
  water.boilingPoint = 373;
  SolventRecord again = namedRecord("Water");
  again.density = 0.997f;
  const std::vector<SolventRecord> records = {water, namedRecord(""), again, namedRecord("")};
  writeFile(at("T.DAT"), tableOf(records));

  ToolRun exported = run("export T.DAT t.csv");
  ASSERT_EQ(exported.status, 0) << exported.err;
  ToolRun imported = run("import t.csv BACK.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(usedBytes(readFile(at("BACK.DAT"))), usedBytes(tableOf(records)));
  for (const char* warning : {"warning: t.csv, line 3, column 1 (name): the name is blank",
                              "warning: t.csv, line 4, column 1 (name): the name \"Water\" is already on line 2",
                              "warning: t.csv, line 5, column 1 (name): the name \"\" is already on line 3"}) {
    EXPECT_NE(imported.err.find(warning), std::string::npos) << warning << "\n" << imported.err;
  }
}

TEST_F(SolventDataTool, ControlBytesExportWithAWarningNamingTheRowsImportRefuses) {
  SolventRecord bell = namedRecord("Bell\x07");
  SolventRecord odd = namedRecord("Odd formula");
  odd.formula = padded("C\x01H4", 12);
  writeFile(at("T.DAT"), tableOf({namedRecord("Fine"), bell, odd}));

  ToolRun exported = run("export T.DAT t.csv");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err,
            "solvent-data: warning: T.DAT, record 2, name: the name holds the control byte 0x07 (byte 5), which "
            "the screen would act on; import refuses this row\n"
            "solvent-data: warning: T.DAT, record 3 (Odd formula), formula: the formula holds the control byte 0x01 "
            "(byte 2), which the screen would act on; import refuses this row\n");
  ASSERT_TRUE(fs::exists(at("t.csv")));

  // Import refuses the first of them, as check calls it an error.
  ToolRun imported = run("import t.csv BACK.DAT");
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("t.csv, line 3, column 1 (name): the character \"\u2022\" (U+2022, character 5) is "
                              "stored as the control byte 0x07, which the screen would act on"),
            std::string::npos)
      << imported.err;
  EXPECT_FALSE(fs::exists(at("BACK.DAT")));
  EXPECT_EQ(run("check T.DAT").status, 1);
}

TEST_F(SolventDataTool, ImportTakesAFileWithoutSomeColumnsAndNamesWhatItLeavesOut) {
  writeFile(at("in.csv"),
            "cas,name,formula,boiling_point_c,notes,density_g_ml\n"
            "64-17-5,Ethanol,C2H6O,78.24,a note,0.7893\n"
            "67-64-1,Acetone,C3H6O,56.05,,\n");
  ToolRun result = run("import in.csv OUT.DAT");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "solvent-data: note: in.csv: no column molecular_weight, melting_point_c, water_solubility, "
            "dielectric_constant, dipole_moment_debye, viscosity_mpoise, refractive_index, "
            "heat_of_vaporization_cal_mol: not recorded for any solvent\n"
            "solvent-data: note: in.csv: the column \"notes\" is not used\n");
  std::vector<SolventRecord> records = recordsOf(readFile(at("OUT.DAT")));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].boilingPoint, 351.24f);
  EXPECT_EQ(records[0].density, 0.7893f);
  EXPECT_EQ(records[1].density, -1.0f);
  for (const SolventRecord& record : records) {
    EXPECT_EQ(record.molecularWeight, -1.0f);
    EXPECT_EQ(record.heatOfVaporization, -1.0f);
  }
}

TEST_F(SolventDataTool, ImportAndCheckCountOneSolventInTheSingular) {
  writeFile(at("in.csv"), "name,formula\nBenzene,C6H6\n");
  ToolRun imported = run("import in.csv OUT.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "OUT.DAT: 1 solvent written\n");
  ToolRun checked = run("check OUT.DAT");
  EXPECT_EQ(checked.out, "OUT.DAT: 1 record (256 bytes)\nno problems found\n");
}

TEST_F(SolventDataTool, PartialLastRecordIsReadByTheProgramsRules) {
  SolventRecord first = namedRecord("First"), second = namedRecord("Second");
  second.density = 0.5f;
  std::string table = tableOf({first, second});
  struct Case {
    size_t length;
    size_t records;
  };
  for (Case c : {Case{384, 2}, Case{300, 1}, Case{100, 0}, Case{128, 0}, Case{640, 2}}) {
    std::string file = c.length <= table.size() ? table.substr(0, c.length)
                                                : table + std::string(c.length - table.size(), 'x');
    ASSERT_EQ(file.size(), c.length);
    writeFile(at("T.DAT"), file);
    ToolRun exported = run("export T.DAT");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(static_cast<size_t>(std::count(exported.out.begin(), exported.out.end(), '\n')), 1 + c.records)
        << c.length << " bytes\n" << exported.out;
    if (c.records == 2) {
      EXPECT_NE(exported.out.find("Second,,,,,,0.5,"), std::string::npos) << exported.out;
    }
  }
}

TEST_F(SolventDataTool, ExportRefusesValuesNoCsvCellCarries) {
  struct Case {
    const char* what;
    SolventRecord record;
    const char* message;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change, const char* message) {
    SolventRecord record = namedRecord("Odd");
    change(record);
    cases.push_back({what, record, message});
  };
  add("NaN", [](SolventRecord& r) { r.density = std::numeric_limits<float>::quiet_NaN(); },
      "T.DAT, record 2 (Odd), density: the stored value is NaN");
  add("infinity", [](SolventRecord& r) { r.viscosity = -std::numeric_limits<float>::infinity(); },
      "T.DAT, record 2 (Odd), viscosity: the stored value is infinite");
  add("unreachable temperature", [](SolventRecord& r) { r.boilingPoint = 1e-30f; },
      "T.DAT, record 2 (Odd), boiling point: the stored value cannot be written as a Celsius temperature");
  add("negative zero temperature", [](SolventRecord& r) { r.meltingPoint = -0.0f; },
      "record 2 (Odd), melting point: the stored value cannot be written");
  for (const Case& c : cases) {
    writeFile(at("T.DAT"), tableOf({namedRecord("Fine"), c.record}));
    for (const char* arguments : {"export T.DAT", "export T.DAT out.csv"}) {
      ToolRun result = run(arguments);
      EXPECT_EQ(result.status, 1) << c.what;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
      EXPECT_EQ(result.out, "") << c.what;
      EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"T.DAT"}) << c.what;
    }
  }
}

TEST_F(SolventDataTool, ExportAndCheckNeverCreateAMissingTable) {
  for (const char* arguments : {"export SOLVENT.DAT", "check SOLVENT.DAT"}) {
    ToolRun result = run(arguments);
    EXPECT_EQ(result.status, 1) << arguments;
    EXPECT_NE(result.err.find("cannot open SOLVENT.DAT"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(filesInDirectory().empty());
}

TEST_F(SolventDataTool, BundledTableImportsChecksCleanAndRoundTrips) {
  ToolRun imported = run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' A.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");  // not even a warning
  std::string table = readFile(at("A.DAT"));
  EXPECT_GE(table.size() / 256, 150u);

  ToolRun checked = run("check A.DAT");
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_NE(checked.out.find("no problems found"), std::string::npos) << checked.out;

  ASSERT_EQ(run("export A.DAT a.csv").status, 0);
  ASSERT_EQ(run("import a.csv B.DAT").status, 0);
  EXPECT_EQ(usedBytes(readFile(at("B.DAT"))), usedBytes(table));
  ToolRun again = run("export B.DAT");
  EXPECT_EQ(again.out, readFile(at("a.csv")));
}

// --- init ---

// The sample the tool in the build tree finds, beside its own folder.
const fs::path buildSample = fs::path(SOLVENT_DATA_TOOL).parent_path().parent_path() / "run";


TEST_F(SolventDataTool, InitMakesWhatIsMissingAndKeepsWhatIsThere) {
  struct Case {
    const char* name;
    std::vector<std::string> there;  // made before, each holding "mine"
    const char* made;                // the files init makes, in order
  };
  const Case cases[] = {
      {"empty", {}, "SOLVENT.DAT PRTPARM.DAT LPT1"},
      {"own set-up", {"PRTPARM.DAT"}, "SOLVENT.DAT LPT1"},
      {"own table and printer", {"SOLVENT.DAT", "LPT1"}, "PRTPARM.DAT"},
      {"complete", {"SOLVENT.DAT", "PRTPARM.DAT", "LPT1"}, ""},
  };
  for (const Case& c : cases) {
    fs::path work = at(std::string("work ") + c.name);
    fs::create_directories(work);
    for (const std::string& name : c.there) writeFile(work / name, "mine");
    ToolRun result = run("init '" + work.filename().string() + "'");
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.err, "") << c.name;
    for (const char* name : {"SOLVENT.DAT", "PRTPARM.DAT", "LPT1"}) {
      bool kept = std::find(c.there.begin(), c.there.end(), name) != c.there.end();
      // A plain printer by default: no set-up codes.
      const bool empty = std::string(name) == "LPT1" || std::string(name) == "PRTPARM.DAT";
      std::string want = kept ? "mine" : empty ? "" : readFile(buildSample / name);
      EXPECT_EQ(readFile(work / name), want) << c.name << ": " << name;
      EXPECT_NE(result.out.find(std::string(name) + (kept ? ": kept" : ": ")), std::string::npos) << result.out;
    }
    EXPECT_EQ(result.out.find("nothing was missing") != std::string::npos, std::string(c.made).empty())
        << c.name << "\n" << result.out;
  }
  EXPECT_GT(readFile(buildSample / "SOLVENT.DAT").size(), 0u);
}

// Every line of the README that makes the named pipe LPT1 works in a directory init made,
// where LPT1 is a file already.
TEST_F(SolventDataTool, TheReadmesNamedPipeRecipesWorkWhereInitMadeLpt1) {
  const std::string readme = readFile(SOLVENT_SOURCE_DIR "/README.md");
  int recipes = 0;
  for (size_t found = readme.find("mkfifo LPT1"); found != std::string::npos;
       found = readme.find("mkfifo LPT1", found + 1)) {
    const size_t start = readme.rfind('\n', found) + 1;
    const std::string line = readme.substr(start, readme.find('\n', found) - start);
    if (line.find("```") != std::string::npos || line.find('`') != std::string::npos) continue;  // prose
    const std::string work = "work" + std::to_string(++recipes);
    ASSERT_EQ(run("init " + work).status, 0);
    ASSERT_TRUE(fs::is_regular_file(at(work) / "LPT1"));
    ToolRun made = testsupport::runShell(line, testsupport::CommandOptions().in(at(work)));
    EXPECT_EQ(made.status, 0) << line << "\n" << made.err;
    EXPECT_TRUE(fs::is_fifo(at(work) / "LPT1")) << line;
  }
  EXPECT_GE(recipes, 3);
}

TEST_F(SolventDataTool, InitSetsUpThePrinterItIsToldOfAndAsksNothing) {
  struct Case {
    const char* option;
    std::string setUp;  // PRTPARM.DAT
    const char* said;
  };
  const Case cases[] = {
      {"", "", "PRTPARM.DAT: empty, for a plain printer (no set-up codes)"},
      {"--printer plain", "", "PRTPARM.DAT: empty, for a plain printer"},
      {"--printer dot-matrix", readFile(buildSample / "PRTPARM.DAT"), "PRTPARM.DAT: the dot-matrix printer set-up"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string work = "work" + std::to_string(++n);
    ToolRun result = run(std::string("init ") + c.option + " " + work);  // standard input is at its end
    EXPECT_EQ(result.status, 0) << c.option << result.err;
    EXPECT_EQ(readFile(at(work) / "PRTPARM.DAT"), c.setUp) << c.option;
    EXPECT_NE(result.out.find(c.said), std::string::npos) << result.out;
  }
  EXPECT_EQ(readFile(buildSample / "PRTPARM.DAT"), "27,64,15\r\n");  // ESC @ SI
  ToolRun wrong = run("init --printer laser work9");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("laser"), std::string::npos) << wrong.err;
  EXPECT_FALSE(fs::exists(at("work9")));
}

TEST_F(SolventDataTool, InitMakesTheDirectoryAndKeepsALinkOrFifoInPlace) {
  fs::create_directories(at("lab"));
  fs::create_symlink("/dev/usb/lp9", at("lab/LPT1"));  // a printer that is not plugged in
  ToolRun result = run("init lab/a/b");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(at("lab/a/b/SOLVENT.DAT")), readFile(buildSample / "SOLVENT.DAT"));
  EXPECT_NE(result.out.find("start the program in lab/a/b with: solvent"), std::string::npos) << result.out;

  ToolRun again = run("init lab");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(fs::is_symlink(at("lab/LPT1")));
  EXPECT_EQ(fs::read_symlink(at("lab/LPT1")), "/dev/usb/lp9");
}

TEST_F(SolventDataTool, InitInADirectoryItCannotWriteSaysSoInOneLine) {
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(at("locked"));
  fs::permissions(at("locked"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  // An install the ordinary user can reach, wherever the build is.
  fs::create_directories(at("prefix/bin"));
  fs::create_directories(at("prefix/share/solvent"));
  fs::copy_file(SOLVENT_DATA_TOOL, at("prefix/bin/solvent-data"));
  writeFile(at("prefix/share/solvent/SOLVENT.DAT"), tableOf({namedRecord("Installed")}));
  writeFile(at("prefix/share/solvent/PRTPARM.DAT"), "");
  // As an ordinary user: the superuser may write anywhere.
  const ToolRun init = testsupport::runCommand({at("prefix/bin/solvent-data").string(), "init"},
                                               testsupport::CommandOptions().in(at("locked")).as(testsupport::RunAs::unprivileged));
  fs::permissions(at("locked"), fs::perms::owner_all);
  EXPECT_EQ(init.status, 1);
  EXPECT_EQ(init.err, "solvent-data: cannot write in .: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(at("locked")));
}

TEST_F(SolventDataTool, InitFindsTheSampleOfAnInstallBesideItsBin) {
  fs::create_directories(at("prefix/bin"));
  fs::copy_file(SOLVENT_DATA_TOOL, at("prefix/bin/solvent-data"));
  fs::permissions(at("prefix/bin/solvent-data"), fs::perms::owner_all);
  auto runInstalled = [&] {
    return testsupport::runCommand({"prefix/bin/solvent-data", "init", "--printer", "dot-matrix", "work"},
                                   testsupport::CommandOptions().in(dir));
  };
  const ToolRun withoutSample = runInstalled();
  EXPECT_EQ(withoutSample.status, 1);
  EXPECT_NE(withoutSample.err.find("no sample table"), std::string::npos) << withoutSample.err;
  EXPECT_NE(withoutSample.err.find("prefix/share/solvent"), std::string::npos) << withoutSample.err;

  fs::create_directories(at("prefix/share/solvent"));
  writeFile(at("prefix/share/solvent/SOLVENT.DAT"), tableOf({namedRecord("Installed")}));
  writeFile(at("prefix/share/solvent/PRTPARM.DAT"), "27\n");
  const ToolRun withSample = runInstalled();
  ASSERT_EQ(withSample.status, 0) << withSample.err;
  EXPECT_EQ(readFile(at("work/SOLVENT.DAT")), readFile(at("prefix/share/solvent/SOLVENT.DAT")));
  EXPECT_EQ(readFile(at("work/PRTPARM.DAT")), "27\n");
  EXPECT_NE(withSample.out.find("the sample table of 1 solvents"), std::string::npos) << withSample.out;
}

// --- query ---

TEST_F(SolventDataTool, QueryExitsAsASearchToolDoes) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  struct Case {
    const char* arguments;
    int status;
    const char* err;  // a part of standard error
  };
  const Case cases[] = {
      {"S.DAT --name ANOL", 0, ""},
      {"S.DAT --name zzzz", 1, ""},
      {"S.DAT --name water --bp 100:50", 1, ""},  // water has a boiling point
      {"S.DAT --bp 100", 2, "--bp"},
      {"S.DAT --viscosity 1cQ:", 2, "--viscosity: \"1cQ\" is not a number with a unit (mP, cP"},
      {"S.DAT --mw '&HFFFFFFFFFFFF:'", 2, "--mw: &HFFFFFFFFFFFF does not fit 32 bits"},
      {"S.DAT --format xml", 2, "--format"},
      {"S.DAT --sort colour", 2, "--sort"},
      {"S.DAT --colour red", 2, "--colour"},
      {"MISSING.DAT --name a", 2, "cannot open MISSING.DAT"},
      {"CSV.DAT --name a", 2, "CSV.DAT is not a solvent table: the first record holds text where its numbers belong"},
      {"ODD.DAT --name a", 2, "ODD.DAT is not a solvent table: 300 bytes are not a whole number of 256-byte records"},
      {"S.DAT --solubility miscible --name water", 0, ""},
      {"S.DAT --solubility 4", 0, ""},
  };
  // A CSV file given the table's name, and a file of the wrong length.
  writeFile(at("CSV.DAT"), header + std::string(512 - header.size() - 1, 'x') + "\n");
  writeFile(at("ODD.DAT"), tableOf({namedRecord("Water")}) + std::string(44, '\0'));
  for (const Case& c : cases) {
    ToolRun result = run(std::string("query ") + c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << c.arguments << "\n" << result.err;
    if (c.status == 2) {
      EXPECT_EQ(result.out, "") << c.arguments;
    }
  }
  EXPECT_FALSE(fs::exists(at("MISSING.DAT")));
  // show reads a table the same way.
  ToolRun shown = run("show --table CSV.DAT water");
  EXPECT_EQ(shown.status, 2);
  EXPECT_EQ(shown.out, "");
  EXPECT_NE(shown.err.find("CSV.DAT is not a solvent table"), std::string::npos) << shown.err;
}

// The names chemists type find the solvent through the synonyms beside the table.
// A text that names several solvents is refused with each of them and its CAS number, on
// the message's one line.
TEST_F(SolventDataTool, ATextThatNamesSeveralSolventsIsToldWhichOnesOnOneLine) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  for (const char* command : {"show --table S.DAT hexan", "replace --table S.DAT hexan"}) {
    ToolRun refused = run(command);
    EXPECT_NE(refused.status, 0) << command;
    EXPECT_NE(refused.err.find("S.DAT: 9 solvents match \"hexan\"; give one by its whole name or CAS number: "
                               "1-Hexanol (111-27-3); 2-Ethyl-1-hexanol (104-76-7); "),
              std::string::npos)
        << command << "\n" << refused.err;
    EXPECT_NE(refused.err.find("; Methylcyclohexane (108-87-2)\n"), std::string::npos) << command << "\n" << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << command << "\n" << refused.err;
  }
}

TEST_F(SolventDataTool, QueryFindsTheNamesChemistsUse) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  fs::copy_file(SOLVENT_SOURCE_DIR "/data/synonyms.csv", at("synonyms.csv"));
  const char* const cases[][2] = {
      {"methylene chloride", "Dichloromethane"}, {"isopropyl alcohol", "\"2-Propanol"},
      {"methyl ethyl ketone", "2-Butanone"},     {"methyl tert-butyl ether", "tert-Butyl methyl ether"},
      {"TBME", "tert-Butyl methyl ether"},       {"ACN", "Acetonitrile"},
      {"Et2O", "Diethyl ether"},                 {"HOAc", "Acetic acid"},
      {"75-09-2", "Dichloromethane"},
  };
  for (const auto& c : cases) {
    ToolRun found = run(std::string("query S.DAT --columns name --name '") + c[0] + "'");
    EXPECT_EQ(found.status, 0) << c[0] << "\n" << found.err;
    EXPECT_EQ(found.out.rfind(std::string("name\n") + c[1], 0), 0u) << c[0] << "\n" << found.out;
  }
  ToolRun misspelt = run("query S.DAT --name 'methylen chlorid'");
  EXPECT_EQ(misspelt.status, 1);
  EXPECT_NE(misspelt.err.find("the nearest: Dichloromethane (DCM), as methylene chloride"), std::string::npos)
      << misspelt.err;
  // Names that hold the text, left out by the other criteria alone, are no misspelling.
  for (const char* others : {"--bp 200:", "--formula Cl", "--flash-point 100:"}) {
    ToolRun excluded = run(std::string("query S.DAT --name aceton ") + others);
    EXPECT_EQ(excluded.status, 1) << others;
    EXPECT_EQ(excluded.err.find("no name holds it"), std::string::npos) << others << "\n" << excluded.err;
  }
}

// A formula is matched as written, as on the form; a formula typed in another case or
// another order that no formula holds as written is told where it is.
TEST_F(SolventDataTool, AFormulaInAnotherCaseOrOrderIsToldWhereItIs) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  // The whole note, after "--formula "TEXT": ": in another case, or in Hill order.
  const char* const slips[][2] = {
      {"c6h6", "no formula holds it as written (a formula is matched in its case); as C6H6 it is in the formula of Benzene"},
      {"ccl4", "no formula holds it as written (a formula is matched in its case); as CCl4 it is in the formula of "
               "Carbon tetrachloride"},
      {"C6h6", "no formula holds it as written (a formula is matched in its case); as C6H6 it is in the formula of Benzene"},
      {"c2h4o2", "no formula holds it as written (a formula is matched in its case); as C2H4O2 it is in the formula of "
                 "Methyl formate and Acetic acid (AcOH)"},
      {"CH3CN", "no formula holds it; in Hill order, as the table writes formulas, it is C2H3N, the formula of "
                "Acetonitrile (MeCN)"},
      {"C6H5CH3", "no formula holds it; in Hill order, as the table writes formulas, it is C7H8, the formula of Toluene"},
      {"CH3COOH", "no formula holds it; in Hill order, as the table writes formulas, it is C2H4O2, the formula of "
                  "Methyl formate and Acetic acid (AcOH)"},
      // Typed without capitals and not in Hill order: read as element symbols first.
      {"ch3oh", "no formula holds it as written (a formula is matched in its case); read as CH3OH, in Hill order, as "
                "the table writes formulas, it is CH4O, the formula of Methanol (MeOH)"},
      {"c2h5oh", "no formula holds it as written (a formula is matched in its case); read as C2H5OH, in Hill order, as "
                 "the table writes formulas, it is C2H6O, the formula of Ethanol (EtOH)"},
      {"Ch3Cn", "no formula holds it as written (a formula is matched in its case); read as CH3CN, in Hill order, as "
                "the table writes formulas, it is C2H3N, the formula of Acetonitrile (MeCN)"},
  };
  for (const auto& slip : slips) {
    const ToolRun found = run(std::string("query S.DAT --formula ") + slip[0]);
    EXPECT_EQ(found.status, 1) << slip[0];
    EXPECT_EQ(found.err, std::string("solvent-data: note: --formula \"") + slip[0] + "\": " + slip[1] + "\n");
  }
  // Found as written, or in no case or order at all, or left out by another criterion: no note.
  for (const char* plain : {"--formula C6H6", "--formula l4", "--formula xq", "--formula Xq", "--formula C6H6 --bp 200:",
                            "--formula CHCl3", "--formula C9H9Xe", "--formula nacl"}) {
    const ToolRun found = run(std::string("query S.DAT ") + plain);
    EXPECT_EQ(found.err.find("--formula"), std::string::npos) << plain << "\n" << found.err;
  }
}

// A formula typed as a name finds no name; the note says whose formula it is, in Hill
// order as the table writes formulas, and that --formula looks for formulas.
TEST_F(SolventDataTool, AFormulaGivenAsANameIsToldWhoseFormulaItIs) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  const char* const cases[][2] = {
      {"C6H6", "no name holds it, but it is the formula of Benzene; --formula C6H6 looks for formulas"},
      {"ch2cl2", "no name holds it, but as CH2Cl2 it is the formula of Dichloromethane (DCM); --formula CH2Cl2 looks "
                 "for formulas"},
      {"CH3CN", "no name holds it, but as C2H3N it is the formula of Acetonitrile (MeCN); --formula C2H3N looks for "
                "formulas"},
      {"c2h5oh", "no name holds it, but as C2H6O it is the formula of Ethanol (EtOH); --formula C2H6O looks for "
                 "formulas"},
      // Not a formula of the table: the nearest names, as for any name.
      {"acetne", "no name holds it; the nearest: Acetone; 1,1-Diethoxyethane (acetal)"},
  };
  for (const auto& c : cases) {
    const ToolRun found = run(std::string("query S.DAT --name ") + c[0]);
    EXPECT_EQ(found.status, 1) << c[0];
    EXPECT_EQ(found.err, std::string("solvent-data: note: --name \"") + c[0] + "\": " + c[1] + "\n");
  }
  // A name that holds the text, or a synonym that is it, lists solvents and says nothing.
  for (const char* listed : {"CO", "CHCl3"}) {
    const ToolRun found = run(std::string("query S.DAT --name ") + listed);
    EXPECT_EQ(found.status, 0) << listed;
    EXPECT_EQ(found.err, "") << listed;
  }
}

// The table spells Greek letters out. One its code page cannot hold (γ) is looked for
// spelled out; one it can hold (α) is looked for as typed, as on the form, and the
// spelled-out name is the nearest. show and replace take either.
TEST_F(SolventDataTool, GreekLettersAreReadAsTheTableSpellsThem) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  const ToolRun gamma = run("query S.DAT --columns name --name '\u03B3-valerolactone'");
  EXPECT_EQ(gamma.status, 0) << gamma.err;
  EXPECT_EQ(gamma.out, "name\ngamma-Valerolactone (GVL)\n");
  const ToolRun alpha = run("query S.DAT --columns name --name '\u03B1-pinene'");
  EXPECT_EQ(alpha.status, 1);
  EXPECT_EQ(alpha.err, "solvent-data: note: --name \"\u03B1-pinene\": no name holds it; the nearest: alpha-Pinene\n");
  const char* const named[][2] = {{"\u03B1-pinene", "alpha-Pinene"}, {"\u03B3-valerolactone", "gamma-Valerolactone"}};
  for (const auto& [text, name] : named) {
    const ToolRun shown = run(std::string("show --table S.DAT '") + text + "'");
    EXPECT_EQ(shown.status, 0) << text << "\n" << shown.err;
    EXPECT_EQ(shown.out.find(name), 0u) << shown.out;
  }
}

// The words of the query's options typed in capitals, as chemists write SI, CSV and
// hazard codes: the same as in lower case. A hazard statement's letters after its number
// keep their case (H360Fd is another statement than H360FD).
TEST_F(SolventDataTool, OptionWordsInCapitalsAreTheSameWords) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  const char* const pairs[][2] = {
      {"--format CSV", "--format csv"},
      {"--format JSON --name ol", "--format json --name ol"},
      {"--units SI --format csv", "--units si --format csv"},
      {"--columns NAME,BP", "--columns name,bp"},
      {"--columns ALL --name chlor", "--columns all --name chlor"},
      {"--sort BP:DESC --columns name,bp", "--sort bp:desc --columns name,bp"},
      {"--known-for BP,Density", "--known-for bp,density"},
      {"--nfpa30 ib,Ic", "--nfpa30 IB,IC"},
      {"--hazard h225 --without-hazard euh019", "--hazard H225 --without-hazard EUH019"},
  };
  for (const auto& pair : pairs) {
    const ToolRun typed = run(std::string("query S.DAT ") + pair[0]);
    const ToolRun lower = run(std::string("query S.DAT ") + pair[1]);
    EXPECT_EQ(typed.status, 0) << pair[0] << "\n" << typed.err;
    EXPECT_EQ(typed.out, lower.out) << pair[0];
    EXPECT_EQ(typed.err, lower.err) << pair[0];
  }
  const ToolRun fd = run("query S.DAT --hazard h360fD");
  EXPECT_EQ(fd.status, 2);
  EXPECT_NE(fd.err.find("--hazard: \"h360fD\" is not a hazard statement"), std::string::npos) << fd.err;
}

// A query by a name alone reads the rest of a record only once its name matches: each
// match still comes with its own values, as under a range that reads them all.
TEST_F(SolventDataTool, AQueryByANameListsEachMatchWithItsOwnValues) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  for (const char* name : {"ol", "chlor", "ane"}) {
    const ToolRun byName = run(std::string("query S.DAT --name ") + name);
    const ToolRun everyValueRead = run(std::string("query S.DAT --mw 1: --name ") + name);
    EXPECT_EQ(byName.out, everyValueRead.out) << name;
    EXPECT_GT(std::count(byName.out.begin(), byName.out.end(), '\n'), 5) << name;
  }
}

TEST_F(SolventDataTool, QueryOutputOffATerminalIsCsvThatImportsUnchanged) {
  ASSERT_EQ(run("import '" SOLVENT_SOURCE_DIR "/data/solvents.csv' S.DAT").status, 0);
  {
    // query writes the ten properties only: the table as import makes it without the safety
    // columns, its spare bytes blank.
    std::string bytes = readFile(at("S.DAT"));
    for (size_t start = 0; start + 256 <= bytes.size(); start += 256) {
      bytes.replace(start + solventdb::extensionOffset, 256 - solventdb::extensionOffset,
                    256 - solventdb::extensionOffset, ' ');
    }
    writeFile(at("S.DAT"), bytes);
  }
  const std::vector<SolventRecord> table = recordsOf(readFile(at("S.DAT")));

  // Everything: the same table again.
  ToolRun all = run("query S.DAT");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, run("export S.DAT").out);

  // A selection, sorted: exactly those records, in that order.
  ToolRun some = run("query S.DAT --bp=-10:80 --sort bp:desc");
  ASSERT_EQ(some.status, 0) << some.err;
  writeFile(at("some.csv"), some.out);
  ToolRun imported = run("import some.csv SOME.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  std::vector<SolventRecord> want;
  for (const SolventRecord& record : table) {
    if (record.boilingPoint == -1 || (record.boilingPoint >= 263 && record.boilingPoint <= 353)) want.push_back(record);
  }
  std::stable_sort(want.begin(), want.end(), [](const SolventRecord& a, const SolventRecord& b) {
    return a.boilingPoint != -1 && (b.boilingPoint == -1 || a.boilingPoint > b.boilingPoint);
  });
  ASSERT_GT(want.size(), 3u);
  EXPECT_EQ(usedBytes(readFile(at("SOME.DAT"))), usedBytes(tableOf(want)));

  ToolRun json = run("query S.DAT --name water --format json");
  EXPECT_EQ(json.out.rfind("[\n  {\"name\": \"Water\", \"formula\": \"H2O\", \"molecular_weight\": 18.015,", 0), 0u)
      << json.out;
  ToolRun shown = run("query S.DAT --name water --format table");
  EXPECT_NE(shown.out.find("g/mol"), std::string::npos) << shown.out;
}

// --- the record limit ---

std::string csvOfSolvents(int count) {
  std::string csv = header;
  csv.reserve(csv.size() + static_cast<size_t>(count) * 24);
  for (int n = 1; n <= count; ++n) csv += "Solvent " + std::to_string(n) + ",,,,,,,,,,,\n";
  return csv;
}

TEST_F(SolventDataTool, TableOf32767RecordsIsTheLargest) {
  writeFile(at("in.csv"), csvOfSolvents(32767));
  ToolRun imported = run("import in.csv MAX.DAT");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(fs::file_size(at("MAX.DAT")), 32767u * 256);
  ToolRun checked = run("check MAX.DAT");
  EXPECT_EQ(checked.status, 0) << checked.out.substr(0, 2000);
  EXPECT_NE(checked.out.find("MAX.DAT: 32767 records"), std::string::npos);
  ToolRun exported = run("export MAX.DAT");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(std::count(exported.out.begin(), exported.out.end(), '\n'), 32768);
  EXPECT_NE(exported.out.find("\nSolvent 32767,"), std::string::npos);
}

TEST_F(SolventDataTool, Table32768RecordsIsRefused) {
  writeFile(at("in.csv"), csvOfSolvents(32768));
  ToolRun imported = run("import in.csv OUT.DAT");
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("in.csv, line 32769: more than 32767 solvents"), std::string::npos) << imported.err;
  EXPECT_FALSE(fs::exists(at("OUT.DAT")));

  // A file that long, made some other way: the program stops with "Overflow".
  writeFile(at("BIG.DAT"), std::string(32768u * 256, ' '));
  ToolRun checked = run("check BIG.DAT");
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.out.find("more than 32767 records; the program stops at start-up with \"Overflow\""),
            std::string::npos)
      << checked.out;
  ToolRun exported = run("export BIG.DAT");
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find("BIG.DAT: 8388608 bytes make more than 32767 records"), std::string::npos)
      << exported.err;
}

// An endless or a runaway input stops at a bound with a message that names it; memory
// stays bounded (the address space is limited where the sanitizers do not need it all).
TEST_F(SolventDataTool, AnEndlessInputIsRefusedAtABoundNamingTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v 1000000; ";
#endif
  for (const char* input : {"/dev/zero", "/dev/urandom"}) {
    ToolRun result = testsupport::runShell(limit + "\"$TOOL\" import " + input + " OUT.DAT",
                                           testsupport::CommandOptions().in(dir).with("TOOL=" SOLVENT_DATA_TOOL));
    EXPECT_EQ(result.status, 1) << input;
    EXPECT_EQ(result.err, std::string("solvent-data: ") + input +
                              ": more than 64 MiB, far more than a CSV of the largest table (32767 solvents) "
                              "needs; nothing was imported\n");
    EXPECT_TRUE(filesInDirectory().empty()) << input;
  }
#if !defined(__SANITIZE_ADDRESS__)
  // Memory that runs out is said in the tool's words, naming the file.
  ToolRun starved = testsupport::runShell("ulimit -v 40000; \"$TOOL\" import /dev/zero OUT.DAT",
                                          testsupport::CommandOptions().in(dir).with("TOOL=" SOLVENT_DATA_TOOL));
  EXPECT_EQ(starved.status, 1);
  EXPECT_EQ(starved.err, "solvent-data: /dev/zero: out of memory\n");
#endif
  writeFile(at("OUT.DAT"), "");
  mkfifo(at("PIPE.DAT").c_str(), 0600);
  for (const char* command : {"check", "export", "query"}) {
    for (const char* table : {"/dev/zero", "PIPE.DAT", "."}) {
      ToolRun result = run(std::string(command) + " " + table);
      EXPECT_NE(result.err.find(std::string("cannot read ") + table + ": not a regular file"), std::string::npos)
          << command << " " << table << "\n" << result.err;
    }
  }
}

// A file-size limit makes the write fail with a message; the temporary file goes and the
// old table stays.
TEST_F(SolventDataTool, AFileSizeLimitIsAWriteErrorThatLeavesNothingBehind) {
  writeFile(at("in.csv"), csvOfSolvents(100));
  writeFile(at("OUT.DAT"), "old");
  ToolRun result = testsupport::runShell("ulimit -f 8; \"$TOOL\" import in.csv OUT.DAT",
                                         testsupport::CommandOptions().in(dir).with("TOOL=" SOLVENT_DATA_TOOL));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "solvent-data: cannot write OUT.DAT: File too large\n");
  EXPECT_EQ(readFile(at("OUT.DAT")), "old");
  EXPECT_EQ(filesInDirectory(), (std::vector<std::string>{"OUT.DAT", "in.csv"}));
}

// A table another program rewrites in place while it is exported gives either a whole
// version or an error, never a torn CSV.
TEST_F(SolventDataTool, ATableRewrittenWhileItIsReadIsNeverExportedTorn) {
  std::vector<SolventRecord> first(4000, namedRecord("First")), second(4000, namedRecord("Second"));
  const std::string versions[] = {tableOf(first), tableOf(second)};
  writeFile(at("T.DAT"), versions[0]);
  std::string exports[2];
  for (int k = 0; k < 2; ++k) {
    writeFile(at("V.DAT"), versions[k]);
    exports[k] = run("export V.DAT").out;
  }
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(at("T.DAT").c_str(), O_WRONLY);
    for (int round = 0;; ++round) {
      const std::string& bytes = versions[round % 2];
      for (size_t at = 0; at < bytes.size(); at += 256) {
        if (::pwrite(fd, bytes.data() + at, 256, static_cast<off_t>(at)) != 256) _exit(1);
      }
    }
  }
  int whole = 0, refused = 0;
  for (int run_ = 0; run_ < 3; ++run_) {
    ToolRun result = run("export T.DAT");
    if (result.status == 0) {
      EXPECT_TRUE(result.out == exports[0] || result.out == exports[1]) << "a torn export";
      ++whole;
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.err.find("T.DAT: the file changed while it was read"), std::string::npos) << result.err;
      EXPECT_TRUE(result.out.empty());
      ++refused;
    }
  }
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(refused, 3) << "a table that never stops changing is never read";
  // Left alone, it is read.
  EXPECT_EQ(run("export T.DAT").status, 0);
}

// --- check ---

TEST_F(SolventDataTool, CheckReportsWhatLooksWrong) {
  std::vector<SolventRecord> records(12, namedRecord("x"));
  auto named = [&](size_t n, const std::string& name) -> SolventRecord& {
    records[n] = namedRecord(name);
    records[n].meltingPoint = 178;
    records[n].boilingPoint = 329;
    return records[n];
  };
  named(0, "Acetone");
  named(1, "Bad density").density = std::numeric_limits<float>::quiet_NaN();
  named(2, "Bad viscosity").viscosity = -std::numeric_limits<float>::infinity();
  named(3, "Code seven").solubilityClass = 7;
  named(4, "Code two and a half").solubilityClass = 2.5f;
  named(5, "Celsius boiling").boilingPoint = 56;
  named(6, "Celsius melting").meltingPoint = -95;
  named(7, "Bell\x07");
  named(8, "");
  named(9, "Acetone");
  named(10, "Melts above boiling").meltingPoint = 400;
  named(11, "Odd formula").formula = padded("C\x01H4", 12);
  std::string table = tableOf(records) + std::string(100, 'x');  // a partial record the program ignores
  writeFile(at("T.DAT"), table);

  ToolRun result = run("check T.DAT");
  EXPECT_EQ(result.status, 1);
  const char* findings[] = {
      "T.DAT: 12 records (3172 bytes)\n",
      "\nwarning: the file ends in a partial record of 100 bytes, which the program ignores\n",
      "\nrecord 2 (Bad density): error: the density is NaN (not a number), stored as 00 00 C0 7F\n",
      "\nrecord 3 (Bad viscosity): error: the viscosity is infinite (-inf)\n",
      "\nrecord 4 (Code seven): warning: the water solubility 7 is not a code 1 to 5 (the program shows no text)",
      "\nrecord 5 (Code two and a half): warning: the water solubility 2.5 is not a code 1 to 5 (the program shows "
      "\"sl. soluble\")",
      "\nrecord 6 (Celsius boiling): warning: the boiling point is stored as 56 (-217 \xC2\xB0" "C): it looks like "
      "Celsius stored without the 273",
      "\nrecord 7 (Celsius melting): warning: the melting point is stored as -95",
      "\nrecord 7 (Celsius melting): error: the melting point -368 \xC2\xB0" "C is below absolute zero (-273.15 \xC2\xB0" "C)\n",
      "\nrecord 8: error: the name holds the control byte 0x07 (byte 5), which the screen would act on\n",
      "\nrecord 9: warning: the name is blank\n",
      "\nrecord 10 (Acetone): warning: the same name as record 1\n",
      "\nrecord 11 (Melts above boiling): warning: the melting point (127 \xC2\xB0" "C) is above the boiling point (56 "
      "\xC2\xB0" "C)",
      "\nrecord 12 (Odd formula): error: the formula holds the control byte 0x01 (byte 2), which the screen would "
      "act on\n",
      "\n5 errors, 8 warnings\n",
  };
  for (const char* finding : findings) {
    EXPECT_NE(result.out.find(finding), std::string::npos) << finding << "\n" << result.out;
  }
  EXPECT_EQ(result.out.find("record 1 (Acetone)"), std::string::npos) << result.out;

  // A counted partial record, and a table with nothing wrong.
  // Warnings alone do not fail the check.
  writeFile(at("T.DAT"), tableOf({records[0], namedRecord("Other")}).substr(0, 400));
  ToolRun counted = run("check T.DAT");
  EXPECT_EQ(counted.status, 0) << counted.out;
  EXPECT_NE(counted.out.find("a partial record of 144 bytes, which the program reads as record 2, zero-filled"),
            std::string::npos)
      << counted.out;
  writeFile(at("T.DAT"), tableOf({records[0], namedRecord("Other")}));
  ToolRun clean = run("check T.DAT");
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, "T.DAT: 2 records (512 bytes)\nno problems found\n");
}

TEST_F(SolventDataTool, CheckWeighsEachFormula) {
  struct Case {
    const char* name;
    const char* formula;
    float weight;
    bool reported;
  };
  const Case cases[] = {
      {"Ethanol", "C2H6O", 46.069f, false},       {"Within a hundredth", "C2H6O", 46.078f, false},
      {"Digits swapped", "C2H6O", 46.96f, true},   {"Written formula", "CH3COOH", 60.05f, false},
      {"Mistyped weight", "CH3COOH", 66.05f, true}, {"No weight", "C2H6O", -1, false},
      {"Not a formula", "(CH3)2SO", 12, false},
  };
  std::vector<SolventRecord> records;
  for (const Case& c : cases) {
    SolventRecord record = namedRecord(c.name);
    record.formula = padded(c.formula, 12);
    record.molecularWeight = c.weight;
    records.push_back(record);
  }
  writeFile(at("T.DAT"), tableOf(records));
  ToolRun result = run("check T.DAT");
  EXPECT_EQ(result.status, 0) << "a weight that is not its formula's is a warning";
  EXPECT_NE(result.out.find("record 3 (Digits swapped): warning: the molecular weight 46.96 is not the formula's "
                            "(C2H6O: 46.069 g/mol)"),
            std::string::npos)
      << result.out;
  for (size_t n = 0; n < std::size(cases); ++n) {
    bool found = result.out.find("record " + std::to_string(n + 1) + " (" + cases[n].name + "): warning: the molecular") !=
                 std::string::npos;
    EXPECT_EQ(found, cases[n].reported) << cases[n].name << "\n" << result.out;
  }
}

}  // namespace
