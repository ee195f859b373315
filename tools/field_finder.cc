#include "tools/field_finder.h"

#include <cstring>

#include "common/plain_text.h"
#include "solventdb/record_layout.h"
#include "solventdb/solvent_record.h"

namespace tools {

namespace {

constexpr size_t lanes = sizeof(common::Bytes16);
// A field is looked at in loads of 16 bytes from its start; the last may read past the
// field, never past the record.
constexpr bool loadsStayInTheRecord(size_t offset, size_t length) {
  return offset + (length + lanes - 1) / lanes * lanes <= solventdb::recordSize;
}
static_assert(loadsStayInTheRecord(solventdb::nameOffset, solventdb::nameLength));
static_assert(loadsStayInTheRecord(solventdb::formulaOffset, solventdb::formulaLength));
static_assert(solventdb::nameLength <= 48 && solventdb::formulaLength <= 48);

common::Bytes16 everyLane(char byte) {
  common::Bytes16 all;
  for (size_t lane = 0; lane < lanes; ++lane) all[lane] = static_cast<uint8_t>(byte);
  return all;
}

}  // namespace

FieldFinder FieldFinder::forName(std::string_view loweredText) {
  return FieldFinder(loweredText, solventdb::nameOffset, solventdb::nameLength, true);
}

FieldFinder FieldFinder::forFormula(std::string_view text) {
  return FieldFinder(text, solventdb::formulaOffset, solventdb::formulaLength, false);
}

FieldFinder::FieldFinder(std::string_view text, size_t offset, size_t length, bool eitherCase)
    : text_(text), offset_(offset), eitherCase_(eitherCase) {
  all_ = text_.empty();
  if (all_) return;
  const char first = text_[0];
  // Found in either case, the text is lowered: one that starts with A-Z is in no field.
  if (text_.size() > length || (eitherCase_ && first >= 'A' && first <= 'Z')) return;
  const size_t lastStart = length - text_.size();
  loads_ = lastStart / lanes + 1;
  for (size_t start = 0; start <= lastStart; ++start) fits_[start / lanes][start % lanes] = 0xFF;
  first_ = everyLane(first);
  firstOtherCase_ = everyLane(eitherCase_ ? common::upperAscii(first) : first);
}

bool FieldFinder::holdsFrom(const char* field, size_t start) const {
  if (!eitherCase_) return std::memcmp(field + start + 1, text_.data() + 1, text_.size() - 1) == 0;
  for (size_t k = 1; k < text_.size(); ++k) {
    if (common::lowerAscii(field[start + k]) != text_[k]) return false;
  }
  return true;
}

bool FieldFinder::holdsAtAStart(const char* field) const {
  for (size_t load = 0; load < loads_; ++load) {
    common::Bytes16 starts = startsIn(field, load);
    while (!common::allZero(starts)) {
      const size_t lane = common::firstNonzeroLane(starts);
      if (holdsFrom(field, load * lanes + lane)) return true;
      starts[lane] = 0;
    }
  }
  return false;
}

}  // namespace tools
