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
  bool holds(const unsigned char* record) const;

 private:
  FieldFinder(std::string_view text, size_t offset, size_t length, bool eitherCase);
  bool holdsFrom(const char* field, size_t start) const;  // the text at field[start]
  std::string text_;
  size_t offset_, length_;  // the field's, in the record
  bool eitherCase_;
  bool all_ = false;      // the empty text
  bool none_ = false;     // no field can hold it
  size_t lastStart_ = 0;  // the last place the text fits in the field
  common::Bytes16 first_{}, firstOtherCase_{};  // its first byte, in every lane
};

}  // namespace tools
