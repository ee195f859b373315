#pragma once
// The solvent table SOLVENT.DAT: 256-byte records without header, little-endian
// IEEE single-precision values. The file is opened once and read, never written.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/owned_fd.h"
#include "solventdb/solvent_record.h"

namespace solventdb {

// The open table. Move-only: it owns its file descriptor (closed when it goes) and a
// read-ahead block.
struct SolventDatabase {
  common::OwnedFd fd{};
  bool readOnly = false;
  bool created = false;                  // missing at the open, and made empty by it
  int16_t recordCount = 0;
  int64_t fileLength = 0;                // as measured when opened
  std::vector<unsigned char> block;      // read-ahead cache of whole records
  int64_t blockStart = 0;                // file offset of block[0]
  int16_t lastFetched = 0;               // a fetch at or before it reads the file again
};

// Opens (creating it empty when missing) and counts the records. Read-only when writing
// is refused, also by another program's shared lock.
// Throws common::FatalError: "Path not found", "Permission denied",
// "Path/File access error", "Overflow".
SolventDatabase openDatabase(const std::filesystem::path& file = "SOLVENT.DAT");

// Record n, 1 <= n <= recordCount. Bytes past the end of the file read as 0.
// Throws common::FatalError on a refused read: "Path/File access error", "Permission
// denied" (locked file), "Device I/O error" (failing medium); "Illegal function call"
// for n outside 1..recordCount.
SolventRecord fetchRecord(SolventDatabase& database, int16_t n);
// The same into record, whose texts keep their room: a walk over every record that
// fetches into one record allocates nothing per record. Throws as fetchRecord.
void fetchRecordInto(SolventDatabase& database, int16_t n, SolventRecord& record);

// The 256 bytes of record n, read as fetchRecordInto reads them and not decoded, bytes
// past the end of the file as 0; valid until the next fetch. Throws as fetchRecord.
const unsigned char* fetchRecordBytes(SolventDatabase& database, int16_t n);

// The 256 bytes of the record fetched last, bytes past the end of the file as 0; valid
// until the next fetch. The data tool reads its fields in bytes 87 to 255 from here.
const unsigned char* lastFetchedBytes(const SolventDatabase& database);

// Drops the read-ahead block, so that the next fetch reads the file again. Called after
// every wait for a key: a record another program changed meanwhile is then read as it
// is now.
void forgetReadAhead(SolventDatabase& database);

void closeDatabase(SolventDatabase& database);

}  // namespace solventdb
