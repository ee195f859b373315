#include "solventdb/record_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/fatal_error.h"

namespace solventdb {

// The bit pattern is assembled byte by byte, so neither the host byte order nor the
// alignment of `bytes` matters.
float readFloatLE(const unsigned char* bytes) {
  uint32_t bits = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                  uint32_t{bytes[3]} << 24;
  return std::bit_cast<float>(bits);
}

void writeFloatLE(unsigned char* bytes, float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>(bits >> (8 * k));
}

namespace {

void writeText(unsigned char* bytes, const std::string& text, int width) {
  std::memset(bytes, ' ', static_cast<size_t>(width));
  std::memcpy(bytes, text.data(), std::min(text.size(), static_cast<size_t>(width)));
}

// Assigning into the default text reuses its storage: no second allocation per record.
void readText(std::string& text, const unsigned char* bytes, int width) {
  text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(width));
}

}  // namespace

void decodeRecordInto(const unsigned char* bytes, SolventRecord& record) {
  readText(record.name, bytes + nameOffset, nameLength);
  for (const Property& property : properties)
    record.*property.member = readFloatLE(bytes + property.offset);
  readText(record.formula, bytes + formulaOffset, formulaLength);
}

SolventRecord decodeRecord(const unsigned char* bytes) {
  SolventRecord record;
  decodeRecordInto(bytes, record);
  return record;
}

void encodeRecord(const SolventRecord& record, unsigned char* bytes) {
  writeText(bytes + nameOffset, record.name, nameLength);
  for (const Property& property : properties)
    writeFloatLE(bytes + property.offset, record.*property.member);
  writeText(bytes + formulaOffset, record.formula, formulaLength);
}

int16_t recordCountForLength(int64_t length) {
  if (length <= 0) return 0;
  int64_t count = length / recordSize;
  int64_t rest = length % recordSize;
  // A quotient ending in exactly one half goes to the even neighbour.
  if (rest > recordSize / 2 || (rest == recordSize / 2 && count % 2 == 1)) ++count;
  if (count > INT16_MAX) throw common::FatalError(common::overflow, "opening SOLVENT.DAT");
  return static_cast<int16_t>(count);
}

}  // namespace solventdb
