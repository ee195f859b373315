#include "tools/show.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/table_test_support.h"

namespace tools {
namespace {

const std::string csv =
    "name,formula,boiling_point_c,density_g_ml,cas,flash_point_c,ghs_h_codes,hansen_d_mpa05,hansen_p_mpa05,"
    "hansen_h_mpa05,ich_class,ich_limit_ppm\n"
    "\"N,N-Dimethylformamide (DMF)\",C3H7NO,152.8,0.9491,68-12-2,57.8,H226 H312 H319 H332 H360D,17.4,13.7,11.3,2,880\n"
    "\"N,N-Dimethylacetamide (DMAc)\",C4H9NO,165,,127-19-5,,,16.8,11.5,9.4,,\n"
    "Methanol,CH4O,64.7,,67-56-1,,,,,,,\n";

Provenance dmfCitations() {
  Provenance provenance;
  provenance[{68122, "boiling_point_c"}] = {"425.95", "K", "", "CRC Handbook of Chemistry and Physics, 95th ed.",
                                            "", "", "", ""};
  provenance[{68122, "density_g_ml"}] = {"0.9445", "g/mL", "25", "CRC Handbook", "", "", "at 25 \u00B0C", ""};
  provenance[{68122, "ghs_h_codes"}] = {"H226", "", "", "a notifier table", "", "", "", "single source"};
  provenance[{68122, "hansen_d_mpa05"}] = {"17400", "Pa^0.5", "", "HSPiPy data set (A. Gutierrez)", "", "", "",
                                           "sources disagree"};
  return provenance;
}

std::string lineWith(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return "";
}

TEST(Show, OneSolventOnOneScreenWithSourcesAndMarks) {
  TableContents table = tableOfCsv(csv);
  std::string text = showText(table, 0, dmfCitations());
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    size_t characters = 0;
    for (char byte : line) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    EXPECT_LE(characters, 79u) << line;
  }
  EXPECT_LE(count, 24);
  EXPECT_NE(lineWith(text, "N,N-Dimethylformamide (DMF)  C3H7NO").find("CAS 68-12-2"), std::string::npos) << text;
  EXPECT_EQ(lineWith(text, "Boiling point"), "Boiling point        152.8 \u00B0C             CRC Handbook of Chemistry ~");
  EXPECT_NE(lineWith(text, "Density").find("condition"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "Hazard statements").find("H226 H312 H319 H332 H360D"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "Hazard statements").find("single"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "Hansen").find("17.4 13.7 11.3 MPa\u00BD"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "Hansen").find("disagree"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "ICH Q3C").find("class 2, 880 ppm"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "NFPA 30 class").find("II "), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "CHEM21 S H E").find("3 9 5, hazardous"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "CHEM21 S H E").find("computed"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "Autoignition").find("not recorded"), std::string::npos) << text;
}

TEST(Show, JsonCarriesEveryColumnWithItsCitation) {
  TableContents table = tableOfCsv(csv);
  std::string json = showJson(table, 0, dmfCitations());
  EXPECT_NE(json.find("\"boiling_point_c\": {\"value\": 152.8, \"cited\": \"425.95\", \"unit\": \"K\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"cas\": {\"value\": \"68-12-2\"}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"autoignition_c\": {\"value\": null}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"chem21_class\": {\"value\": \"hazardous\", \"mark\": \"computed\""), std::string::npos)
      << json;
}

TEST(Show, FindsBySolventNameCasNumberAPartOfTheNameOrTheFormula) {
  TableContents table = tableOfCsv(csv);
  struct Case {
    const char* text;
    std::vector<size_t> found;
  };
  const Case cases[] = {
      {"67-56-1", {2}},  {"methanol", {2}},  {"  METHANOL ", {2}}, {"dimethyl", {0, 1}},
      {"DMAc", {1}},     {"68-12-3", {}},    {"ethanol", {2}},
      // No name holds it, but it is a formula, in Hill order or typed as chemists do.
      {"CH4O", {2}},     {"CH3OH", {2}},     {"ch3oh", {2}},      {"C3H7NO", {0}},
      {"HCON(CH3)2", {}},  // brackets are no formula the reader takes
      {"C2H6O", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findSolvents(table, c.text, nullptr), c.found) << c.text;
}

}  // namespace
}  // namespace tools
