// The query's criteria, order and output forms on records in memory.
#include "tools/query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/records.h"
#include "tools/solvent_csv.h"

namespace tools {
namespace {

using solventdb::SolventRecord;
using testsupport::makeRecord;
using testing::HasSubstr;

// Builds a record from degrees Celsius, while the record stores Celsius plus 273: 100 is stored as
// 373. The viscosity is stored as given, in mP, and each record gets the same formula, so tests
// that use this helper tell solvents apart by name alone.
SolventRecord solvent(const std::string& name, float boilingCelsius, float viscosity) {
  SolventRecord record = makeRecord(name, "C2H6O");
  // The missing value must go in untouched. With 273 added, -1 would become 272, a recorded
  // boiling point, and the tests of unrecorded values would no longer test them. A solvent boiling
  // at -1 degrees Celsius cannot be made this way for the same reason.
  record.boilingPoint = boilingCelsius == solventdb::missingValue ? boilingCelsius : boilingCelsius + 273;
  record.viscosity = viscosity;
  return record;
}

// The expected form is written out by hand, so a slip in the order of the fields shows up here.
// After the name and the formula, each property takes two fields, with property i at 2 + 2i for
// its minimum and 3 + 2i for its maximum. Heat of vaporization is property 9, so its maximum is
// field 21.
TEST(QueryCriteria, PutsEachOptionIntoItsFormFieldAndBuildsTheFormsCriteria) {
  QueryOptions options;
  options.name = "ANOL";
  options.formula = "C2";
  options.ranges[solventdb::meltingPointIndex] = "-20:";
  // The blanks around both bounds test trimming: the form must receive "60" and "100".
  options.ranges[solventdb::boilingPointIndex] = " 60 : 100 ";
  options.ranges[solventdb::heatOfVaporizationIndex] = ":&H2710";
  QueryCriteria query = queryCriteria(options);

  // Fields not set below stay empty strings, so the comparison also proves that no option writes
  // into a field of another.
  std::array<std::string, solventdb::fieldCount> form{};
  form[0] = "ANOL";
  form[1] = "C2";
  form[4] = "-20";     // melting point minimum
  form[6] = "60";      // boiling point minimum
  form[7] = "100";     // and maximum
  form[21] = "&H2710"; // heat of vaporization maximum
  EXPECT_EQ(query.fieldTexts, form);
  // The form's own builder gives the reference. The loop below compares every property, including
  // those without a range, whose bounds and active flag must match too.
  solventdb::SearchCriteria built = solventdb::buildCriteria(form);
  // Names are matched without regard to case, so the criterion holds the lower-case text while the
  // form field keeps "ANOL" as typed.
  EXPECT_EQ(query.criteria.nameSubstring, "anol");
  EXPECT_EQ(query.criteria.formulaSubstring, built.formulaSubstring);
  for (int index = 0; index < solventdb::propertyCount; ++index) {
    const auto& got = query.criteria.ranges[static_cast<size_t>(index)];
    const auto& want = built.ranges[static_cast<size_t>(index)];
    EXPECT_EQ(got.min, want.min) << index;
    EXPECT_EQ(got.max, want.max) << index;
    EXPECT_EQ(got.active, want.active) << index;
  }
  // Anchors the comparison to fixed numbers, since the two builds could agree and both be wrong:
  // -20 + 273 is 253, and hexadecimal 2710 is 10000.
  EXPECT_EQ(query.criteria.ranges[solventdb::meltingPointIndex].min, 253.0f);
  EXPECT_EQ(query.criteria.ranges[solventdb::heatOfVaporizationIndex].max, 10000.0f);
  EXPECT_TRUE(query.notes.empty());
}

// The option arrives as UTF-8, where the accented letter takes two bytes, but the form field holds
// one. The hexadecimal escape ends at the "t"; before a letter from a to f it would run on and
// swallow that letter.
TEST(QueryCriteria, ANameIsStoredInCodePage437) {
  QueryOptions options;
  options.name = "\u00E9ther";  // é is byte 0x82
  EXPECT_EQ(queryCriteria(options).fieldTexts[0], "\x82ther");
}

// Zero is dropped by value and not by spelling, as "0.0" shows, and the note quotes the text as
// typed. Dropping one bound leaves the other in force: density keeps its maximum of 2, while the
// melting point has nothing left and becomes inactive.
TEST(QueryCriteria, ABoundOfZeroIsNoBoundAsOnTheFormAndSaysSo) {
  QueryOptions options;
  options.ranges[solventdb::meltingPointIndex] = "0:";
  options.ranges[solventdb::densityIndex] = "0.0:2";
  QueryCriteria query = queryCriteria(options);
  EXPECT_FALSE(query.criteria.ranges[solventdb::meltingPointIndex].active);
  EXPECT_TRUE(query.criteria.ranges[solventdb::densityIndex].active);
  ASSERT_EQ(query.notes.size(), 2u);
  EXPECT_THAT(query.notes[0], HasSubstr("--mp: 0 is no bound"));
  EXPECT_THAT(query.notes[1], HasSubstr("--density: 0.0 is no bound"));
}

// Reversed bounds are neither swapped nor refused: the range stays active and only a note is
// added. The ordinary density range is there to show that it adds no note of its own.
TEST(QueryCriteria, AMinimumAboveTheMaximumSaysWhatWillMatch) {
  QueryOptions options;
  options.ranges[solventdb::boilingPointIndex] = "100:60";
  options.ranges[solventdb::densityIndex] = "0.7:0.9";
  QueryCriteria query = queryCriteria(options);
  EXPECT_TRUE(query.criteria.ranges[solventdb::boilingPointIndex].active);  // as on the form
  ASSERT_EQ(query.notes.size(), 1u);
  EXPECT_THAT(query.notes[0], HasSubstr("--bp: the minimum is above the maximum"));
}

TEST(QueryCriteria, RefusesWhatItCannotReadNamingTheOption) {
  struct Case {
    int index;  // -1 the name
    const char* text;
    const char* message;
  };
  // A range is split at its first colon, so "1:2:3" complains about "2:3". 1e39 still fits a
  // double but not a float, whose limit is about 3.4e38, while 1e400 exceeds both; the two must
  // give the same message. Twelve hexadecimal digits are 48 bits and twelve octal digits 36, both
  // more than 32. In the name, the first character has a code page 437 glyph and the second has
  // none.
  const Case cases[] = {
      {solventdb::boilingPointIndex, "100", "--bp: \"100\" is not a range"},
      {solventdb::boilingPointIndex, ":", "--bp: give a minimum, a maximum or both"},
      {solventdb::viscosityIndex, "abc:", "--viscosity: \"abc\" is not a number"},
      {solventdb::viscosityIndex, ":12abc", "--viscosity: \"12abc\" is not a number"},
      {solventdb::densityIndex, "1.2.3:", "--density: \"1.2.3\" is not a number"},
      {solventdb::densityIndex, "1:2:3", "--density: \"2:3\" is not a number"},
      {solventdb::dipoleMomentIndex, "-:", "--dipole: \"-\" is not a number"},
      {solventdb::molecularWeightIndex, "1e39:", "--mw: 1e39 is beyond single precision"},
      {solventdb::meltingPointIndex, ":-1D40", "--mp: -1D40 is beyond single precision"},
      {solventdb::molecularWeightIndex, "1e400:", "--mw: 1e400 is beyond single precision"},
      {solventdb::molecularWeightIndex, "&HFFFFFFFFFFFF:", "--mw: &HFFFFFFFFFFFF does not fit 32 bits"},
      {solventdb::molecularWeightIndex, "&O777777777777:", "--mw: &O777777777777 does not fit 32 bits"},
      {solventdb::densityIndex, "1,3:", "--density: \"1,3\" is not a number with a unit (g/mL"},
      {solventdb::dielectricConstantIndex, "2F:", "--dielectric: \"2F\" is not a number"},
      {solventdb::viscosityIndex, ":1e400cP", "--viscosity: 1e400cP is beyond single precision"},
      {solventdb::solubilityIndex, "soluble", "(a code 1 to 5 or one of insoluble, sl. soluble"},
      {-1, "\u263A\u4E2D", "--name: the text"},
  };
  for (const Case& c : cases) {
    QueryOptions options;
    if (c.index < 0) options.name = c.text;
    else options.ranges[static_cast<size_t>(c.index)] = c.text;
    // The catch is written out because the message matters as well as the type. If nothing is
    // thrown, ADD_FAILURE reports the text that got through; an exception of another type leaves
    // the test body and fails it.
    try {
      queryCriteria(options);
      ADD_FAILURE() << c.text << " was taken";
    } catch (const UsageError& error) {
      EXPECT_THAT(error.text, HasSubstr(c.message)) << c.text;
    }
  }
}

// The names the CSV output lists, in its order.
std::vector<std::string> listedNames(const std::vector<SolventRecord>& table, const QueryCriteria& query,
                                     const std::optional<SortOrder>& order) {
  // A default OutputChoice writes CSV, which the loop below relies on.
  std::string csv = queryText(table, query, order, OutputChoice{});
  std::vector<std::string> names;
  // Starts after the heading line and takes each line up to its first comma, so it suits only
  // names without commas, quotes or line breaks. Every line must end in a newline: otherwise find
  // returns npos, adding 1 wraps to 0, and the loop starts again from the heading.
  for (size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1) names.push_back(csv.substr(at, csv.find(',', at) - at));
  return names;
}

// A bound with a unit is the very bound its number in the table's unit would be; a bare
// number keeps its meaning.
TEST(QueryCriteria, ABoundWithAUnitBecomesTheTablesUnit) {
  struct Case {
    int index;
    const char* range;
    float min, max;  // as stored
  };
  // The table's viscosity unit is mP, so 1 cP is 10 and 0.002 Pa.s is 20. Kelvin goes through
  // Celsius first: 300 K is 26.85 degrees, stored as 299.85 and not as 300. A side left open holds
  // 0 in the table's unit, which for a temperature is stored as 273. A single solubility code or
  // word sets both bounds, whereas other properties need the colon.
  const Case cases[] = {
      {solventdb::viscosityIndex, ":1cP", 0, 10},
      {solventdb::viscosityIndex, ":1 mPa.s", 0, 10},
      {solventdb::viscosityIndex, ":1", 0, 1},
      {solventdb::viscosityIndex, "0.5CP:0.002Pa.s", 5, 20},
      {solventdb::heatOfVaporizationIndex, "30kJ/mol:", static_cast<float>(30000 / 4.184), 0},
      {solventdb::heatOfVaporizationIndex, "7kcal/mol:", 7000, 0},
      {solventdb::boilingPointIndex, "300K:", static_cast<float>(300 - 273.15 + 273), 273},
      {solventdb::boilingPointIndex, ":212F", 273, 373},
      {solventdb::boilingPointIndex, ":100\u00B0C", 273, 373},
      {solventdb::densityIndex, ":1000kg/m3", 0, 1},
      {solventdb::dipoleMomentIndex, "&H1D:", 29, 0},  // a hexadecimal number, not one debye
      {solventdb::dipoleMomentIndex, "1D:", 1, 0},
      // A unit after one bound is the bare other one's too.
      {solventdb::viscosityIndex, "0.3:0.6 cP", 3, 6},
      {solventdb::viscosityIndex, "0.3cP:0.6", 3, 6},
      {solventdb::viscosityIndex, "0.3cP:20mP", 3, 20},  // each its own
      {solventdb::boilingPointIndex, "300:350K", static_cast<float>(300 - 273.15 + 273), static_cast<float>(350 - 273.15 + 273)},
      {solventdb::heatOfVaporizationIndex, "20:40 kJ/mol", static_cast<float>(20000 / 4.184), static_cast<float>(40000 / 4.184)},
      {solventdb::solubilityIndex, "4", 4, 4},
      {solventdb::solubilityIndex, "miscible", 4, 4},
      {solventdb::solubilityIndex, "Insoluble:sl. soluble", 1, 2},
  };
  for (const Case& c : cases) {
    QueryOptions options;
    options.ranges[static_cast<size_t>(c.index)] = c.range;
    // Takes a copy, because the criteria are a temporary that is gone after this statement; a
    // reference into them would dangle.
    const solventdb::PropertyRange range = queryCriteria(options).criteria.ranges[static_cast<size_t>(c.index)];
    // The comparison is exact, with no tolerance. The expected values are therefore worked out in
    // double and rounded to float once, at the end.
    EXPECT_EQ(range.min, c.min) << c.range;
    EXPECT_EQ(range.max, c.max) << c.range;
    EXPECT_TRUE(range.active) << c.range;
  }
}

TEST(QuerySelection, MatchesAsTheFormAndSortsWithMissingValuesLast) {
  const std::vector<SolventRecord> table = {
      solvent("Water", 100, 8.9f),  solvent("ethanol", 78.3f, -1),   solvent("Acetone", 56, 3.06f),
      solvent("Glycerol", -1, 9340), solvent("Methanol", 64.6f, 5.4f), solvent("Benzene", 80.1f, 6),
  };
  QueryOptions options;
  options.ranges[solventdb::boilingPointIndex] = "60:90";  // Glycerol has none: kept
  QueryCriteria query = queryCriteria(options);

  using V = std::vector<std::string>;
  // No sort order means table order. Water at 100 and Acetone at 56 fall outside 60 to 90. The
  // parentheses around the expected list keep the macro from splitting it at its commas.
  EXPECT_EQ(listedNames(table, query, std::nullopt), (V{"ethanol", "Glycerol", "Methanol", "Benzene"}));
  EXPECT_EQ(listedNames(table, query, parseSortOrder("bp")), (V{"Methanol", "ethanol", "Benzene", "Glycerol"}));
  // Descending is not the ascending list reversed: Glycerol, which has no boiling point, stays
  // last both ways. The full column name selects the same column as the short "bp" above.
  EXPECT_EQ(listedNames(table, query, parseSortOrder("boiling_point_c:desc")),
            (V{"Benzene", "ethanol", "Methanol", "Glycerol"}));
  EXPECT_EQ(listedNames(table, query, parseSortOrder("viscosity:desc")), (V{"Glycerol", "Benzene", "Methanol", "ethanol"}));
  // Names compare without regard to case.
  EXPECT_EQ(listedNames(table, queryCriteria({}), parseSortOrder("name")),
            (V{"Acetone", "Benzene", "ethanol", "Glycerol", "Methanol", "Water"}));
  // Every record has a name, so here descending is the exact reverse.
  EXPECT_EQ(listedNames(table, queryCriteria({}), parseSortOrder("name:desc")),
            (V{"Water", "Methanol", "Glycerol", "ethanol", "Benzene", "Acetone"}));
}

TEST(QuerySelection, ABadSortOrderNamesTheOption) {
  for (const char* text : {"colour", "bp:down", ""}) {
    EXPECT_THROW(
        {
          try {
            parseSortOrder(text);
          } catch (const UsageError& error) {
            EXPECT_THAT(error.text, HasSubstr("--sort")) << text;
            // Thrown on so that EXPECT_THROW still sees it; the inner catch exists only to look at
            // the text. Without this line the outer check would report that nothing was thrown.
            throw;
          }
        },
        UsageError)
        << text;
  }
}

// Leaves the other choices at their defaults, for tests to change afterwards. Inside the function
// the name means the parameter, not the function.
OutputChoice format(Format format) {
  OutputChoice choice;
  choice.format = format;
  return choice;
}

// A solvent that does not record a value passes its range, as on the form, unless the
// query asks for the value to be known; the listing marks it.
TEST(QueryKnown, LeavesOutWhatARangeCannotTestAndMarksItOtherwise) {
  // The four records cover each combination of recorded and unrecorded for the two properties that
  // get a range below. Every recorded value lies within its range, so only the missing ones decide
  // what is listed.
  const std::vector<SolventRecord> table = {
      solvent("Water", 100, 8.9f), solvent("NoBoiling", -1, 5), solvent("NoViscosity", 80, -1), solvent("Nothing", -1, -1),
  };
  struct Case {
    bool all;
    std::vector<int> knownFor;
    std::vector<std::string> listed;
  };
  // Asking for all known values covers the properties that have a range, so only Water is left.
  // Asking for one property works without a range on it: density has none here, yet it empties the
  // list.
  const Case cases[] = {
      {false, {}, {"Water", "NoBoiling", "NoViscosity", "Nothing"}},
      {true, {}, {"Water"}},
      {false, {solventdb::boilingPointIndex}, {"Water", "NoViscosity"}},
      {false, {solventdb::densityIndex}, {}},  // no one records a density
  };
  for (const Case& c : cases) {
    QueryOptions options;
    options.ranges[solventdb::boilingPointIndex] = "50:";
    options.ranges[solventdb::viscosityIndex] = ":10";
    options.knownForAll = c.all;
    for (int index : c.knownFor) options.knownFor[static_cast<size_t>(index)] = true;
    EXPECT_EQ(listedNames(table, queryCriteria(options), std::nullopt), c.listed) << c.all << c.knownFor.size();
  }

  QueryOptions options;
  options.ranges[solventdb::boilingPointIndex] = "50:";
  std::string text = queryText(table, queryCriteria(options), std::nullopt, format(Format::table));
  // Once a row is marked, every row gets three columns in front, blank or with the question mark,
  // so that the names still line up. The space after the name makes sure the whole name was
  // matched.
  EXPECT_THAT(text, HasSubstr("\n   Water "));
  EXPECT_THAT(text, HasSubstr("\n?  NoBoiling "));
  EXPECT_THAT(text, HasSubstr("\n   NoViscosity "));  // the criteria do not name viscosity
  EXPECT_THAT(text, HasSubstr("\n? listed only because a value the criteria name is not recorded"));
}

TEST(QueryKnown, ARangeThatListsOnlyUnrecordedValuesSaysSo) {
  const std::vector<SolventRecord> table = {solvent("Water", 100, 8.9f), solvent("NoViscosity", 80, -1)};
  QueryOptions options;
  // One mP is below Water's 8.9, so Water is out, and the other solvent passes only because it
  // records no viscosity. That is the case the note is for.
  options.ranges[solventdb::viscosityIndex] = ":1";
  QueryReport report;
  queryText(table, queryCriteria(options), std::nullopt, format(Format::csv), &report);
  EXPECT_EQ(report.matches, 1);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_THAT(report.notes[0], HasSubstr("--viscosity :1: no solvent listed records a viscosity in this range; the one "
                                         "listed does not record it (--known leaves such solvents out); a bound "
                                         "without a unit is in mP"));
  // One cP is 10 mP, so Water at 8.9 now matches with a recorded value and the note has no cause.
  options.ranges[solventdb::viscosityIndex] = ":1cP";
  // Reuses the report from the first run, so the empty notes also show that a run replaces what
  // the report held.
  queryText(table, queryCriteria(options), std::nullopt, format(Format::csv), &report);
  EXPECT_TRUE(report.notes.empty());
}

TEST(QueryOutput, ANarrowTableKeepsTheNameTheFormulaAndWhatTheCriteriaName) {
  SolventRecord water = solvent("Water", 100, 8.9f);
  water.density = 0.998f;
  QueryOptions options;
  options.ranges[solventdb::boilingPointIndex] = "50:";
  OutputChoice narrow = format(Format::table);
  // Too narrow for all twelve columns. Boiling point survives because it has a range, and density
  // because the result is sorted by it. No row is marked here, so there is no margin in front.
  narrow.width = 60;
  EXPECT_EQ(queryText({water}, queryCriteria(options), parseSortOrder("density"), narrow),
            "Name   Formula  B.p.  Density\n"
            "                  \u00B0C     g/mL\n"
            "Water  C2H6O     100    0.998\n");
  OutputChoice chosen = format(Format::csv);
  // Column names and the shorter option names may be mixed, and the blank after a comma is
  // ignored. The output follows the order asked for and prints full column names.
  chosen.columns = columnList("name, viscosity_mpoise,bp", "columns", false);
  EXPECT_EQ(queryText({water}, queryCriteria(options), std::nullopt, chosen),
            "name,viscosity_mpoise,boiling_point_c\nWater,8.9,100\n");
  EXPECT_THROW(columnList("name,colour", "columns", false), UsageError);
  // With true as the last argument the list accepts only the ten numeric properties, so "name" is
  // refused here although it is a valid column above.
  EXPECT_THROW(columnList("name", "known-for", true), UsageError);
  EXPECT_THROW(columnList("bp,ich-pde", "known-for", true), UsageError);  // not one of the ten
}

TEST(QueryOutput, SiUnitsShowKelvinCentipoiseAndKilojoulesInTheTableAndJson) {
  SolventRecord acetone = testsupport::acetone();
  OutputChoice si = format(Format::table);
  si.units = Units::si;
  si.columns = columnList("name,bp,viscosity,hvap", "columns", false);
  std::string table = queryText({acetone}, queryCriteria({}), std::nullopt, si);
  EXPECT_THAT(table, HasSubstr("K         cP"));
  EXPECT_THAT(table, HasSubstr("kJ/mol"));
  // The record stores 56.2 + 273 = 329.2, but the real kelvin value is 56.2 + 273.15. Printing the
  // stored number as it stands would be off by 0.15.
  EXPECT_THAT(table, HasSubstr("329.35"));  // 56.2 degrees Celsius
  si.format = Format::json;
  // The JSON keys name their unit, so they must change along with the values.
  EXPECT_THAT(queryText({acetone}, queryCriteria({}), std::nullopt, si), HasSubstr("\"boiling_point_k\": 329.35, \"viscosity_cp\": "));
  si.format = Format::csv;  // CSV keeps the table's units, so that it imports again
  EXPECT_THAT(queryText({acetone}, queryCriteria({}), std::nullopt, si), HasSubstr("name,boiling_point_c,viscosity_mpoise,"));
}

TEST(QueryOutput, TableAlignsCharactersNotBytesWithUnitsInTheHead) {
  SolventRecord water = makeRecord("Water", "H2O");
  water.molecularWeight = 18.015f;
  water.boilingPoint = 373;
  water.solubilityClass = 4;
  // Five characters but six bytes once written as UTF-8. Padding by bytes would shift the rest of
  // this row one place to the left.
  SolventRecord ether = makeRecord("\x82ther", "C4H10O");  // éther: two bytes in UTF-8
  ether.molecularWeight = 74.12f;
  ether.solubilityClass = 2.5f;                            // not a code: shown as a number
  std::string text = queryText({water, ether}, queryCriteria({}), std::nullopt, format(Format::table));
  EXPECT_EQ(text,
            "Name   Formula  Mol. wt.  M.p.  B.p.  Water sol.  Density  Dielectric  Dipole  Viscosity  "
            "Refr. index  Heat of vap.\n"
            "                   g/mol    \u00B0C    \u00B0C                 g/mL                   D         mP  "
            "        n_D       cal/mol\n"
            "Water  H2O        18.015     ?   100  miscible          ?           ?       ?          ?            ?  "
            "           ?\n"
            "\u00E9ther  C4H10O      74.12     ?     ?  2.5               ?           ?       ?          ?            ?  "
            "           ?\n");
}

TEST(QueryOutput, JsonHasEveryColumnWithNullForWhatIsNotRecorded) {
  // The quotes and the backslash need JSON escapes, while byte 1 is written as its code page 437
  // glyph. The text fills places 0 to 9 of the name.
  SolventRecord odd = makeRecord("Say \"hi\"\\\x01", "H2O");
  odd.name[10] = '\0';  // a zero byte is escaped, not written raw
  // Stored 273 is 0 degrees, which must come out as 0 and not as null: zero is a value, and only
  // the missing value gives null.
  odd.meltingPoint = 273;
  // JSON gives the solubility as its code; only the table form turns codes into words.
  odd.solubilityClass = 3;
  EXPECT_EQ(queryText({odd}, queryCriteria({}), std::nullopt, format(Format::json)),
            "[\n  {\"name\": \"Say \\\"hi\\\"\\\\\u263A\\u0000\", \"formula\": \"H2O\", \"molecular_weight\": null, "
            "\"melting_point_c\": 0, \"boiling_point_c\": null, \"water_solubility\": 3, \"density_g_ml\": null, "
            "\"dielectric_constant\": null, \"dipole_moment_debye\": null, \"viscosity_mpoise\": null, "
            "\"refractive_index\": null, \"heat_of_vaporization_cal_mol\": null}\n]\n");
  // An empty result is still a valid JSON array, so a program reading the output needs no special
  // case.
  EXPECT_EQ(queryText({}, queryCriteria({}), std::nullopt, format(Format::json)), "[]\n");
}

// Written to a terminal, no output form sends a byte that could act on it: a name's
// control codes are the screen's glyphs, and a zero byte, which has none in CSV, is
// written out.
TEST(QueryOutput, ToATerminalEveryFormIsFreeOfControlBytes) {
  SolventRecord odd = makeRecord("Esc\x1b[2J", "H2O");
  // Puts the escape byte into the stored name directly, so the test does not depend on how
  // makeRecord converts its text. The zero byte goes into place 10, past the seven characters of
  // the visible name.
  odd.name[3] = '\x1b';
  odd.name[10] = '\0';
  for (Format form : {Format::csv, Format::json, Format::table}) {
    OutputChoice choice = format(form);
    choice.terminal = true;
    const std::string text = queryText({odd}, queryCriteria({}), std::nullopt, choice);
    SCOPED_TRACE(text);
    // The cast matters where char is signed: the bytes of UTF-8 glyphs, 0x80 and up, would be
    // negative and fail the comparison.
    for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
  }
}

// A stored NaN or infinity is no missing value: every form shows it, the same way.
TEST(QueryOutput, NotANumberAndInfinitiesShowTheSameInEveryForm) {
  SolventRecord odd = makeRecord("Odd", "H2O");
  odd.density = std::numeric_limits<float>::quiet_NaN();
  odd.viscosity = std::numeric_limits<float>::infinity();
  odd.dipoleMoment = -std::numeric_limits<float>::infinity();
  QueryReport report;
  std::string csv = queryText({odd}, queryCriteria({}), std::nullopt, format(Format::csv), &report);
  // The empty fields count here: molecular weight, melting point, boiling point and solubility
  // come before NaN, and the dielectric constant lies between NaN and -inf.
  EXPECT_THAT(csv, HasSubstr("\nOdd,H2O,,,,,NaN,,-inf,inf,,\n"));
  // One warning for each odd value, in column order, so density is first. The bytes in its text
  // are the float 7FC00000 with the lowest byte first.
  ASSERT_EQ(report.warnings.size(), 3u);
  EXPECT_THAT(report.warnings[0], HasSubstr("table, record 1 (Odd): the density is NaN (not a number), stored as 00 00 C0 7F, written as NaN, "
                                            "which import refuses"));
  // Sorted, the warnings still name the record's place in the table.
  SolventRecord plain = makeRecord("Plain", "H2O");
  // The report still holds the warnings of the first run, which named record 1. Finding record 2
  // in front shows that they were replaced and not added to.
  queryText({plain, odd}, queryCriteria({}), parseSortOrder("name:desc"), format(Format::csv), &report);
  ASSERT_FALSE(report.warnings.empty());
  EXPECT_THAT(report.warnings[0], HasSubstr("table, record 2 (Odd)"));
  std::string json = queryText({odd}, queryCriteria({}), std::nullopt, format(Format::json));
  // JSON has no number for NaN or infinity, so they are written as strings; null stays reserved
  // for a value that is not recorded.
  EXPECT_THAT(json, HasSubstr("\"density_g_ml\": \"NaN\", \"dielectric_constant\": null, \"dipole_moment_debye\": \"-inf\", "
                              "\"viscosity_mpoise\": \"inf\""));
  std::string table = queryText({odd}, queryCriteria({}), std::nullopt, format(Format::table));
  EXPECT_THAT(table, HasSubstr("   NaN           ?    -inf        inf"));
}

}  // namespace
}  // namespace tools

namespace tools {
namespace {

// The data tool's fields through query: filters that need the value, the new columns
// chosen and sorted, in the three formats.
TEST(QueryExtension, FiltersColumnsAndFormatsOverTheNewFields) {
  // DMSO lacks a flash point and Oddity lacks every new field, so each filter below meets
  // unrecorded values as well as values out of range.
  ImportedTable table = importCsv(
      "name,formula,boiling_point_c,cas,hansen_d_mpa05,hansen_p_mpa05,hansen_h_mpa05,flash_point_c,"
      "vapour_pressure_kpa,ich_class,ghs_h_codes\n"
      "DMF,C3H7NO,153,68-12-2,17.4,13.7,11.3,58,0.5,2,H226 H312 H319 H332 H360D\n"
      "DMSO,C2H6OS,189,67-68-5,18.4,16.4,10.2,,0.08,3,none\n"
      "Acetone,C3H6O,56,67-64-1,15.5,10.4,7,-18,30.8,3,H225 H319 H336\n"
      "Oddity,C,100,,,,,,,,\n",
      "in.csv");
  // Runs one query with a single filter set and returns its text. The setter is a plain function
  // pointer, so the lambdas passed in must capture nothing. The parameter named format hides the
  // helper above, which is why the choice is filled in by hand.
  auto listed = [&](void (*set)(ExtensionFilterOptions&), const std::string& columns, Format format) {
    ExtensionFilterOptions options;
    set(options);
    // Empty query options let every record through, so what is missing from the output was removed
    // by the extension filter alone.
    QueryCriteria query = queryCriteria(QueryOptions{});
    TableContents contents;
    contents.records = table.records;
    contents.extensions = table.extensions;
    query.extensionFilter = extensionFilter(options, contents, nullptr);
    OutputChoice choice;
    choice.format = format;
    choice.columns = columnList(columns, "columns", false);
    return queryText(table.records, table.extensions, query, std::nullopt, choice);
  };
  struct Case {
    void (*set)(ExtensionFilterOptions&);
    const char* csv;  // name and the column chosen
  };
  // Unlike the older ranges, these drop a solvent whose value is not recorded. Zero is also a real
  // bound here: "0:60" leaves out Acetone at -18. For "DMF:4" the Hansen distance to DMSO is the
  // root of 4 × 1² + 2.7² + 1.1², about 3.5, while Acetone is about 6.6 away; DMF itself is listed
  // at distance 0. "H360" also finds the longer code H360D.
  const Case cases[] = {
      {[](auto& o) { o.ranges[3] = "0:60"; }, "name,flash_point_c\nDMF,58\n"},  // DMSO records none
      {[](auto& o) { o.ranges[7] = ":1"; }, "name,flash_point_c\nDMF,58\nDMSO,\n"},
      {[](auto& o) { o.ichClass = "3"; }, "name,flash_point_c\nDMSO,\nAcetone,-18\n"},
      {[](auto& o) { o.chem21Class = "hazardous"; }, "name,flash_point_c\nDMF,58\n"},
      {[](auto& o) { o.classAtMost = "problematic"; }, "name,flash_point_c\nDMSO,\nAcetone,-18\n"},
      {[](auto& o) { o.hansenDistance = "DMF:4"; }, "name,flash_point_c\nDMF,58\nDMSO,\n"},
      {[](auto& o) { o.hazard = "H360"; }, "name,flash_point_c\nDMF,58\n"},
      {[](auto&) {}, "name,flash_point_c\nDMF,58\nDMSO,\nAcetone,-18\nOddity,\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.set, "name,flash-point", Format::csv), c.csv);

  // Class IB means a flash point below about 23 degrees Celsius and boiling at or above about 38,
  // which only Acetone meets with -18 and 56. The imported text has no chem21_class column, so
  // that value is derived from the other fields.
  std::string json = listed([](auto& o) { o.nfpa30 = "IB"; }, "name,cas,flash_point_c,chem21_class,ich_class", Format::json);
  EXPECT_EQ(json, "[\n  {\"name\": \"Acetone\", \"cas\": \"67-64-1\", \"flash_point_c\": -18, "
                  "\"chem21_class\": \"problematic\", \"ich_class\": 3}\n]\n");
  // This filter keeps all four solvents, so the table shows both kinds of gap: an unrecorded flash
  // point and a class that could not be derived. The last column is not padded, so lines carry no
  // trailing blanks.
  std::string text = listed([](auto& o) { o.iarc = "none"; }, "name,flash-point,chem21_class", Format::table);
  EXPECT_EQ(text,
            "Name     Flash pt.  CHEM21\n"
            "                \u00B0C\n"
            "DMF             58  hazardous\n"
            "DMSO             ?  recommended\n"
            "Acetone        -18  problematic\n"
            "Oddity           ?  ?\n");
  // Sorted by a new column, its unrecorded values last.
  QueryCriteria all = queryCriteria(QueryOptions{});
  OutputChoice choice;
  choice.columns = columnList("name,vapour-pressure", "columns", false);
  // The sort accepts the new column names too. In descending order Oddity still comes last,
  // because it has no vapour pressure.
  EXPECT_EQ(queryText(table.records, table.extensions, all, parseSortOrder("vapour_pressure_kpa:desc"), choice),
            "name,vapour_pressure_kpa\nAcetone,30.8\nDMF,0.5\nDMSO,0.08\nOddity,\n");
}

}  // namespace
}  // namespace tools
