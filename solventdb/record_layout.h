#pragma once
// The byte layout of one 256-byte record, shared by the program and the data tool.

#include <cstdint>

#include "solventdb/database.h"

namespace solventdb {

// Offsets of the two texts inside a record; the properties' are in their table.
constexpr int nameOffset = 0;
constexpr int formulaOffset = 75;
constexpr int usedBytes = 87;  // bytes 87 to 255 are never read

float readFloatLE(const unsigned char* bytes);
void writeFloatLE(unsigned char* bytes, float value);

// Decodes the 256 bytes of one record.
SolventRecord decodeRecord(const unsigned char* bytes);
// The same into a record that exists, reusing the room its texts already have.
void decodeRecordInto(const unsigned char* bytes, SolventRecord& record);
// Writes bytes 0 to 86 of a record; name and formula are cut or blank-filled to
// their widths. Bytes 87 to 255 are left as they are.
void encodeRecord(const SolventRecord& record, unsigned char* bytes);

// Records in a file of this many bytes: length / 256 rounded half to even.
// Throws common::FatalError "Overflow" above 32,767.
int16_t recordCountForLength(int64_t length);

}  // namespace solventdb
