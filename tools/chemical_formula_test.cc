#include "tools/chemical_formula.h"

#include <gtest/gtest.h>

#include "tools/atomic_weights.h"

namespace tools {
namespace {

TEST(FormulaWeight, SumsStandardAtomicWeights) {
  struct Case {
    const char* formula;
    double weight;
  };
  // Weights worked by hand from the 2021 table.
  const Case cases[] = {
      {"H2O", 18.015},      {"CH4O", 32.042},      {"C2H6OS", 78.129},   {"CHCl3", 119.37},
      {"C6H5Br", 157.01},   {"C6H18N3OP", 179.20}, {"CH3I", 141.939},    {"C2HF3O2", 114.023},
      {"C6H18OSi2", 162.38}, {"CH3COOH", 60.052},
  };
  for (const Case& c : cases) {
    std::optional<double> weight = formulaWeight(c.formula);
    ASSERT_TRUE(weight) << c.formula;
    EXPECT_NEAR(*weight, c.weight, 0.006) << c.formula;
  }
}

TEST(FormulaWeight, RefusesWhatIsNotAFormula) {
  for (const char* text : {"", "c2h6o", "C2H6O ", "C2(H3)2", "Xx2", "C0H4", "C02", "2C", "Me", "C99999",
                           "C2H5-OH", "C\xC3\xA9"}) {
    EXPECT_FALSE(formulaWeight(text)) << text;
  }
}

TEST(AtomicWeights, AreTheConventionalValuesWhereThereIsAnInterval) {
  EXPECT_EQ(standardAtomicWeight("H"), 1.008);
  EXPECT_EQ(standardAtomicWeight("Cl"), 35.45);
  EXPECT_EQ(standardAtomicWeight("Br"), 79.904);
  EXPECT_EQ(standardAtomicWeight("F"), 18.998403162);
  EXPECT_FALSE(standardAtomicWeight("CL"));
  EXPECT_FALSE(standardAtomicWeight(""));
}

TEST(HillFormula, OrdersCarbonHydrogenThenAlphabetically) {
  struct Case {
    const char* written;
    const char* hill;
  };
  const Case cases[] = {
      {"CH3OH", "CH4O"},      {"C2H5OH", "C2H6O"},   {"CH3CN", "C2H3N"},   {"CF3COOH", "C2HF3O2"},
      {"HCOOH", "CH2O2"},     {"ClC6H5", "C6H5Cl"},  {"OH2", "H2O"},       {"SC", "CS"},
      {"Cl4C", "CCl4"},       {"NH3", "H3N"},        {"C1", "C"},
  };
  for (const Case& c : cases) {
    std::optional<std::vector<ElementCount>> elements = parseFormula(c.written);
    ASSERT_TRUE(elements) << c.written;
    EXPECT_EQ(hillFormula(*elements), c.hill) << c.written;
    EXPECT_TRUE(isHillFormula(c.hill)) << c.hill;
    EXPECT_EQ(isHillFormula(c.written), std::string(c.written) == c.hill) << c.written;
  }
  EXPECT_FALSE(isHillFormula(""));
  EXPECT_FALSE(isHillFormula("C2H6O1"));  // a count of 1 is not written
}

TEST(FormulaReadings, ReadsATextTypedInAnyCaseAsElementSymbols) {
  struct Case {
    const char* text;
    std::vector<std::string> readings;
  };
  const Case cases[] = {
      {"ch3oh", {"CH3OH"}},
      {"c2h5oh", {"C2H5OH"}},
      {"ch3cn", {"CH3CN"}},
      {"Ch3Oh", {"CH3OH"}},      // a capital where none belongs
      {"co", {"CO", "Co"}},      // one symbol before two
      {"cs2", {"CS2", "Cs2"}},
      {"ch2cl2", {"CH2Cl2"}},    // "CL" names no element
      {"nacl", {"NaCl"}},
      {"c6h5no2", {"C6H5NO2"}},  // "No" is not among the elements known
      {"CH3OH", {}},             // read as written already
      {"Co", {}},
      {"xq", {}},
      {"c h", {}},
      {"ch3-oh", {}},
      {"c0", {}},                // counts as parseFormula reads them
      {"c10000", {}},
      {"2ch", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(formulaReadings(c.text, 8), c.readings) << c.text;
  for (const std::string& reading : formulaReadings("cococo", 8)) EXPECT_TRUE(parseFormula(reading)) << reading;
}

TEST(FormulaReadings, HillFormulasOfATextAsWrittenOrReadInAnotherCase) {
  EXPECT_EQ(hillFormulasOf("CH3CN"), std::vector<std::string>{"C2H3N"});
  EXPECT_EQ(hillFormulasOf("C6H6"), std::vector<std::string>{"C6H6"});
  EXPECT_EQ(hillFormulasOf("ch2cl2"), std::vector<std::string>{"CH2Cl2"});
  EXPECT_EQ(hillFormulasOf("oc"), (std::vector<std::string>{"CO"}));  // carbon first in Hill order
  EXPECT_EQ(hillFormulasOf("co"), (std::vector<std::string>{"CO", "Co"}));
  EXPECT_EQ(hillFormulasOf("xq"), std::vector<std::string>{});
}

TEST(FormulaReadings, StopsAtTheMostAskedAndAtALongText) {
  EXPECT_EQ(formulaReadings("cocococo", 3), (std::vector<std::string>{"COCOCOCO", "COCOCOCo", "COCOCoCO"}));
  EXPECT_EQ(formulaReadings("cocococo", 100).size(), 16u);
  // Every way to read the first 60 letters dies at the last: none, and at once.
  std::string deadEnd;
  for (int k = 0; k < 30; ++k) deadEnd += "co";
  EXPECT_EQ(formulaReadings(deadEnd + "q", 8), std::vector<std::string>{});
  EXPECT_EQ(formulaReadings(std::string(65, 'c'), 8), std::vector<std::string>{});
  EXPECT_EQ(formulaReadings(std::string(64, 'c'), 8), std::vector<std::string>{std::string(64, 'C')});
}

}  // namespace
}  // namespace tools
