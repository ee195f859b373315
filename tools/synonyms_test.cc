// Synonyms: the names chemists use, tied to the names the table stores.
#include "tools/synonyms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/records.h"
#include "tools/query.h"
#include "tools/tool_error.h"

namespace tools {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const char* const fixture =
    "cas,synonym,kind,source\n"
    "75-09-2,Dichloromethane (DCM),table,data/solvents.csv\n"
    "75-09-2,methylene chloride,common,ChEDL\n"
    "75-09-2,DCM,abbreviation,common laboratory abbreviation\n"
    "1634-04-4,tert-Butyl methyl ether (MTBE),table,data/solvents.csv\n"
    "1634-04-4,\"methyl tert-butyl ether\",common,ChEDL\n"
    "1634-04-4,TBME,abbreviation,common laboratory abbreviation\n"
    "107-06-2,\"1,2-Dichloroethane (DCE)\",table,data/solvents.csv\n";

std::string stored(const std::string& name) {
  std::string padded = name;
  padded.resize(solventdb::nameLength, ' ');
  return padded;
}

TEST(Synonyms, AWholeSynonymOrCasNumberNamesItsSolventInAnySpellingOfCaseAndPunctuation) {
  SynonymList list = readSynonyms(fixture, "synonyms.csv");
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"methylene chloride", {stored("Dichloromethane (DCM)")}},
      {"Methylene-Chloride", {stored("Dichloromethane (DCM)")}},
      {"dcm", {stored("Dichloromethane (DCM)")}},
      {"75-09-2", {stored("Dichloromethane (DCM)")}},
      {"75092", {stored("Dichloromethane (DCM)")}},
      {"methyl t-butyl ether", {}},  // a synonym not listed
      {"TBME", {stored("tert-Butyl methyl ether (MTBE)")}},
      {"methylene", {}},  // a part of a synonym is not the synonym
      {" - ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(namesForSynonym(list, c.text), c.names) << c.text;
}

TEST(Synonyms, AFileThatCannotBeReadSaysWhere) {
  const char* const faults[][2] = {
      {"cas,synonym,kind\n", "synonyms.csv, line 1: the header is not cas,synonym,kind,source"},
      {"cas,synonym,kind,source\n64-17-5,EtOH,abbreviation,lab\n", "synonyms.csv, line 2: no \"table\" row names"},
      {"cas,synonym,kind,source\n64-17-5,EtOH,abbreviation\n", "synonyms.csv, line 2"},
  };
  for (const auto& fault : faults) {
    try {
      readSynonyms(fault[0], "synonyms.csv");
      ADD_FAILURE() << fault[0];
    } catch (const ToolError& error) {
      EXPECT_THAT(error.text, HasSubstr(fault[1]));
    }
  }
}

TEST(Synonyms, OneSolventIsFoundByItsNameFirstThenBySynonymThenByAPartOfItsName) {
  SynonymList list = readSynonyms(
      "cas,synonym,kind,source\n"
      "1,Ethanol,table,x\n1,alcohol,common,x\n"
      "2,Benzyl alcohol,table,x\n",
      "s.csv");
  const std::vector<solventdb::SolventRecord> records = {
      testsupport::makeRecord("Ethanol"), testsupport::makeRecord("Benzyl alcohol"), testsupport::makeRecord("Alcohol")};
  EXPECT_THAT(findByNameOrSynonym(records, "ALCOHOL", &list), ElementsAre(2));  // the name itself
  EXPECT_THAT(findByNameOrSynonym(records, "cohol", &list), ElementsAre(1, 2));  // a part: two
  const std::vector<solventdb::SolventRecord> two(records.begin(), records.begin() + 2);
  EXPECT_THAT(findByNameOrSynonym(two, "alcohol", &list), ElementsAre(0));  // the synonym
  EXPECT_THAT(findByNameOrSynonym(two, "alcohol", nullptr), ElementsAre(1));
  EXPECT_THAT(findByNameOrSynonym(two, "benz", &list), ElementsAre(1));
}

TEST(Synonyms, ANameThatFindsNothingGetsTheNearestNames) {
  SynonymList list = readSynonyms(fixture, "synonyms.csv");
  NearestNames misspelt("methylen chlorid");
  misspelt.considerSynonyms(list);
  for (const char* name : {"Dichloromethane (DCM)", "Toluene", "1,2-Dichloroethane (DCE)"}) misspelt.considerName(stored(name));
  EXPECT_THAT(misspelt.names(), ElementsAre("Dichloromethane (DCM), as methylene chloride"));

  // A synonym names no solvent of a table without it: nothing to find there.
  NearestNames elsewhere("methylen chlorid");
  elsewhere.considerSynonyms(list);
  for (const char* name : {"Toluene", "1,2-Dichloroethane (DCE)"}) elsewhere.considerName(stored(name));
  EXPECT_TRUE(elsewhere.names().empty()) << testing::PrintToString(elsewhere.names());
  NearestNames tbme("TBMX");  // the table's names come before the synonyms as near as they
  tbme.considerSynonyms(list);
  tbme.considerName(stored("tert-Butyl methyl ether (MTBE)"));
  tbme.considerName(stored("TBMY"));
  EXPECT_THAT(tbme.names(), ElementsAre("TBMY", "tert-Butyl methyl ether (MTBE), as TBME"));

  NearestNames partOfAName("tolune");  // the name's part in brackets counts as well
  partOfAName.considerName(stored("Toluene"));
  partOfAName.considerName(stored("2-Propanol (isopropanol, IPA)"));
  EXPECT_THAT(partOfAName.names(), ElementsAre("Toluene"));
  // A long name's parts count wherever they are, up to its 35th byte.
  for (const char* name : {"2-Methyltetrahydrofuran (2-MeTHF)", "Abcdefghijklmnopqrstuvwxyzabcdef(Q)"}) {
    const std::string part = std::string(name).substr(std::string(name).find('(') + 1);
    NearestNames misspeltPart(part.substr(0, part.size() - 1) + "X");
    misspeltPart.considerName(stored(name));
    EXPECT_THAT(misspeltPart.names(), ElementsAre(name)) << name;
  }
  NearestNames far("zzzz");
  far.considerName(stored("Toluene"));
  EXPECT_TRUE(far.names().empty());
  // A letter beyond ASCII is two bytes of the key or three: a name of many such letters is
  // no longer than its two-byte letters make it ("Béèêë" is three edits from "Aéèê"),
  // stored or not.
  for (const std::string& name : {stored("B\x82\x8A\x88\x89"), std::string("B\x82\x8A\x88\x89")}) {
    NearestNames accented("A\u00E9\u00E8\u00EA");
    accented.considerName(name);
    EXPECT_EQ(accented.names().size(), 1u) << name;
  }
}

// The query lists a solvent a synonym names, and its other criteria still apply.
TEST(Synonyms, TheQueryListsWhatASynonymNamesUnderTheOtherCriteria) {
  SynonymList list = readSynonyms(fixture, "synonyms.csv");
  solventdb::SolventRecord dcm = testsupport::makeRecord("Dichloromethane (DCM)", "CH2Cl2");
  dcm.boilingPoint = 273 + 39.6f;
  solventdb::SolventRecord mtbe = testsupport::makeRecord("tert-Butyl methyl ether (MTBE)", "C5H12O");
  QueryOptions options;
  options.name = "methylene chloride";
  OutputChoice choice;
  choice.columns = {0};
  EXPECT_EQ(queryText({mtbe, dcm}, queryCriteria(options, &list), std::nullopt, choice), "name\nDichloromethane (DCM)\n");
  options.ranges[solventdb::boilingPointIndex] = "50:";
  options.knownForAll = true;
  EXPECT_EQ(queryText({mtbe, dcm}, queryCriteria(options, &list), std::nullopt, choice), "name\n");
  options = {};
  options.name = "methyl";  // a part of a name finds as the form does; no synonym is whole
  EXPECT_EQ(queryText({mtbe, dcm}, queryCriteria(options, &list), std::nullopt, choice),
            "name\ntert-Butyl methyl ether (MTBE)\n");
}

}  // namespace
}  // namespace tools
