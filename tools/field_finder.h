#pragma once
// Whether a record's name or formula holds the text of the form's criterion, found in the
// record's bytes without decoding it: the places the text can start are looked for 16
// bytes at a look, and only those are compared. The answer is the one
// solventdb::matchesCriteria gives for that criterion alone, for every field and text.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/byte_lanes.h"

namespace tools {

class FieldFinder {
 public:
  // The name's text as SearchCriteria::nameSubstring holds it (A-Z lowered), found in
  // either case.
  static FieldFinder forName(std::string_view loweredText);
  // The formula's text as written, found as written.
  static FieldFinder forFormula(std::string_view text);
  // `record`: a whole record's bytes (solventdb::recordSize), as fetchRecordBytes gives
  // them. Every record holds the empty text.
  [[gnu::always_inline]] bool holds(const unsigned char* record) const {
    if (all_) return true;
    const char* field = reinterpret_cast<const char*>(record) + offset_;
    common::Bytes16 starts{};
    for (size_t load = 0; load < loads_; ++load) starts |= startsIn(field, load);
    return !common::allZero(starts) && holdsAtAStart(field);
  }

 private:
  static constexpr size_t lanes = sizeof(common::Bytes16);
  static constexpr size_t mostLoads = 3;  // of a field of at most 48 bytes
  FieldFinder(std::string_view text, size_t offset, size_t length, bool eitherCase);
  // The lanes of the load'th 16 bytes of the field where the text could start.
  common::Bytes16 startsIn(const char* field, size_t load) const {
    const common::Bytes16 bytes = common::load16(field + load * lanes);
    return reinterpret_cast<common::Bytes16>((bytes == first_) | (bytes == firstOtherCase_)) & fits_[load];
  }
  [[gnu::noinline]] bool holdsAtAStart(const char* field) const;
  bool holdsFrom(const char* field, size_t start) const;  // the text at field[start]
  std::string text_;
  size_t offset_;  // the field's, in the record
  bool eitherCase_;
  bool all_ = false;   // the empty text
  size_t loads_ = 0;   // of 16 bytes, to see every place the text fits; 0: it fits nowhere
  common::Bytes16 first_{}, firstOtherCase_{};  // its first byte, in every lane
  common::Bytes16 fits_[mostLoads]{};           // every bit set in the lanes of a place it fits
};

}  // namespace tools
