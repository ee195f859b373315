#include "tools/field_finder.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "solventdb/criteria.h"
#include "solventdb/record_layout.h"

namespace tools {
namespace {

using Record = std::array<unsigned char, solventdb::recordSize>;

// The record's field and the form's criterion that looks at it.
struct Field {
  const char* what;
  size_t offset, length;
  int criterion;  // the form's field
};
const Field name{"name", solventdb::nameOffset, solventdb::nameLength, 0};
const Field formula{"formula", solventdb::formulaOffset, solventdb::formulaLength, 1};

// A record whose field is `text` (filled with blanks), and `other` in every other byte.
Record recordWith(const Field& field, std::string text, char other = '?') {
  text.resize(field.length, ' ');
  Record bytes;
  bytes.fill(static_cast<unsigned char>(other));
  for (size_t k = 0; k < text.size(); ++k) bytes[field.offset + k] = static_cast<unsigned char>(text[k]);
  return bytes;
}

solventdb::SearchCriteria criteriaFor(const Field& field, const std::string& text) {
  std::array<std::string, solventdb::fieldCount> fields{};
  fields[static_cast<size_t>(field.criterion)] = text;
  return solventdb::buildCriteria(fields);
}

// What the form's criterion answers for the record.
bool formFinds(const Field& field, const Record& record, const std::string& text) {
  return solventdb::matchesCriteria(solventdb::decodeRecord(record.data()), criteriaFor(field, text));
}

bool finderFinds(const Field& field, const Record& record, const std::string& text) {
  const solventdb::SearchCriteria criteria = criteriaFor(field, text);
  const FieldFinder finder = field.criterion == 0 ? FieldFinder::forName(criteria.nameSubstring)
                                                  : FieldFinder::forFormula(criteria.formulaSubstring);
  return finder.holds(record.data());
}

TEST(FieldFinder, FindsWhatTheFormFinds) {
  struct Case {
    const Field& field;
    const char* stored;
    const char* text;
    bool holds;
  };
  const Case cases[] = {
      {name, "Acetone", "acetone", true},
      {name, "ACETONE", "Acetone", true},
      {name, "Acetone", "tone", true},
      {name, "Acetone", "tones", false},
      {name, "Ethyl acetate", "l a", true},
      {name, "Ethyl acetate", "", true},
      {name, "1,2-Dichloroethane", "1,2-d", true},
      {name, "Caf\x82ine", "f\x82i", true},   // a byte beyond ASCII is itself
      {name, "Caf\x90ine", "f\x82i", false},  // and has no other case
      {name, "N,N-Dimethylformamide", "dimethylformamide ", true},  // the blank fill is part of the name
      {name, "N,N-Dimethylformamide", "dimethylformamide  x", false},
      {name, "", " ", true},
      {name, "Water", "xyzzy", false},
      {formula, "C6H6", "C6H6", true},
      {formula, "C6H6", "c6h6", false},  // a formula keeps its case
      {formula, "CCl4", "Cl", true},
      {formula, "CCl4", "CL", false},
      {formula, "C2H4O2", "H4O", true},
      {formula, "CH3CN", "", true},
      {formula, "H2O", "H2O         ", true},   // the whole field, blanks and all
      {formula, "H2O", "H2O          ", false},  // one byte longer than the field
      {formula, "C10H22", "Xe", false},
  };
  for (const Case& c : cases) {
    const Record record = recordWith(c.field, c.stored);
    EXPECT_EQ(finderFinds(c.field, record, c.text), c.holds) << c.field.what << ": " << c.stored << " / " << c.text;
    EXPECT_EQ(formFinds(c.field, record, c.text), c.holds) << c.field.what << ": " << c.stored << " / " << c.text;
  }
}

// A name's text that was not lowered is in no name, as the form's matcher has it.
TEST(FieldFinder, ANameTextNotLoweredIsInNoName) {
  solventdb::SearchCriteria criteria;
  criteria.nameSubstring = "Acetone";
  criteria.nameActive = true;
  const Record record = recordWith(name, "Acetone");
  EXPECT_FALSE(solventdb::matchesCriteria(solventdb::decodeRecord(record.data()), criteria));
  EXPECT_FALSE(FieldFinder::forName(criteria.nameSubstring).holds(record.data()));
}

// The text at every place it fits, with its first byte also at every place it does not;
// the bytes past the field hold the text's bytes too, and are never part of it.
TEST(FieldFinder, LooksAtEveryPlaceOfTheFieldAndNoByteBeyondIt) {
  for (const Field* field : {&name, &formula}) {
    for (size_t length = 1; length <= field->length + 1; ++length) {
      std::string text(length, 'b');
      text[0] = 'a';
      for (size_t start = 0; start < field->length; ++start) {
        std::string stored(field->length, 'b');
        stored.replace(start, std::min(length, stored.size() - start), text.substr(0, stored.size() - start));
        for (const char other : {'a', 'b'}) {
          const Record record = recordWith(*field, stored, other);
          const bool fits = start + length <= field->length;
          EXPECT_EQ(finderFinds(*field, record, text), fits) << field->what << ": " << length << " at " << start;
          EXPECT_EQ(formFinds(*field, record, text), fits) << field->what << ": " << length << " at " << start;
        }
      }
    }
  }
}

// Fields and texts of bytes where case, blanks and the lanes' edges meet.
TEST(FieldFinder, AgreesWithTheFormOnRandomFieldsAndTexts) {
  const std::string alphabet = std::string("aAbB ZZ\x80\xe9", 9) + std::string(1, '\0');
  std::mt19937 random(20261225);
  auto pick = [&] { return alphabet[random() % alphabet.size()]; };
  for (const Field* field : {&name, &formula}) {
    for (int round = 0; round < 100000; ++round) {
      std::string stored(field->length, ' ');
      for (char& byte : stored) byte = pick();
      std::string text(random() % 5 == 0 ? random() % (field->length + 2) : random() % 4, ' ');
      for (char& byte : text) byte = pick();
      // A text often taken from the field itself, so that it is there.
      if (round % 2 == 0 && !text.empty()) text = stored.substr(random() % field->length, text.size());
      const Record record = recordWith(*field, stored, pick());
      ASSERT_EQ(finderFinds(*field, record, text), formFinds(*field, record, text))
          << field->what << ": \"" << stored << "\" / \"" << text << '"';
    }
  }
}

}  // namespace
}  // namespace tools
