#include "solventdb/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/fatal_error.h"
#include "common/owned_fd.h"
#include "common/posix_file.h"
#include "solventdb/record_layout.h"

namespace solventdb {

namespace {

constexpr const char* openingPlace = "opening SOLVENT.DAT";
constexpr const char* readingPlace = "reading SOLVENT.DAT";
constexpr int64_t readAheadBytes = 64 * 1024;  // whole records

[[noreturn]] void fail(common::FatalCode code, const char* place) {
  throw common::FatalError(code, place);
}

bool refusesWriting(int error) {
  return error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY ||
         error == EISDIR;
}

[[noreturn]] void failOpening(int error) {
  if (error == ENOENT || error == ENOTDIR) fail(common::pathNotFound, openingPlace);
  // A lease of another program that refuses even reading refuses a non-blocking open.
  if (error == EWOULDBLOCK) fail(common::permissionDenied, openingPlace);
  fail(common::pathFileAccessError, openingPlace);
}

// Creates a missing file empty; true when this call made it. Another program creating it
// meanwhile is no failure.
bool createEmpty(const std::filesystem::path& file) {
  const common::OwnedFd made{common::openNonBlocking(file, O_WRONLY | O_CREAT | O_EXCL, 0644)};
  if (made.isOpen()) return true;
  if (errno == EEXIST) return false;
  failOpening(errno);
}

// Read-write when allowed, otherwise read-only; the file is created when missing.
common::OwnedFd openReadWriteOrReadOnly(const std::filesystem::path& file, bool& readOnly, bool& created) {
  // A pipe, a socket, a terminal or another device is no table, and opening some of
  // them acts on them: refused before any open. What is opened is looked at again.
  if (common::kindOf(file) == common::FileKind::other) fail(common::pathFileAccessError, openingPlace);
  common::OwnedFd fd{common::openNonBlocking(file, O_RDWR)};
  if (!fd.isOpen() && errno == ENOENT) {
    created = createEmpty(file);
    fd.reset(common::openNonBlocking(file, O_RDWR));
    // Still missing after creation: the name is something we cannot follow.
    if (!fd.isOpen() && errno == ENOENT) fail(common::pathFileAccessError, openingPlace);
  }
  readOnly = false;
  // Writing refused, or a read lease of another program, which a read-only open leaves be.
  if (!fd.isOpen() && (refusesWriting(errno) || errno == EWOULDBLOCK)) {
    readOnly = true;
    fd.reset(common::openNonBlocking(file, O_RDONLY));
  }
  if (!fd.isOpen()) failOpening(errno);
  return fd;
}

// Reads up to `size` bytes at `offset`; fewer at the end of the file. Returns the count.
int64_t readAt(int fd, unsigned char* buffer, int64_t size, int64_t offset) {
  int64_t done = 0;
  while (done < size) {
    ssize_t got = ::pread(fd, buffer + done, static_cast<size_t>(size - done), offset + done);
    if (got == 0) break;
    if (got > 0) {
      done += got;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EIO) fail(common::deviceIoError, readingPlace);
    if (common::lockedByOther(fd, F_RDLCK)) fail(common::permissionDenied, readingPlace);
    fail(common::pathFileAccessError, readingPlace);
  }
  return done;
}

// Loads the block of whole records that starts with record n, zero-filling what the
// file no longer (or never) had.
void loadBlockAt(SolventDatabase& database, int16_t n) {
  int64_t start = int64_t{n - 1} * recordSize;
  int64_t wanted = std::min<int64_t>(readAheadBytes, (database.recordCount - (n - 1)) * int64_t{recordSize});
  database.block.resize(static_cast<size_t>(wanted));
  database.blockStart = start;
  int64_t got = 0;
  try {
    got = readAt(database.fd.get(), database.block.data(), wanted, start);
  } catch (...) {
    database.block.clear();  // no half-read block is ever served
    throw;
  }
  std::fill(database.block.begin() + got, database.block.end(), 0);
}

bool blockHolds(const SolventDatabase& database, int64_t offset) {
  return offset >= database.blockStart &&
         offset + recordSize <= database.blockStart + static_cast<int64_t>(database.block.size());
}

}  // namespace

SolventDatabase openDatabase(const std::filesystem::path& file) {
  SolventDatabase database;
  database.fd = openReadWriteOrReadOnly(file, database.readOnly, database.created);
  common::clearNonBlocking(database.fd.get());

  struct stat status {};
  if (fstat(database.fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
    fail(common::pathFileAccessError, openingPlace);
  // Another program's lock: a shared one refuses writing only, so the table is read
  // through a read-only open as for a read-only file; one that refuses reading too
  // (a write lock) stops the program.
  if (common::lockedByOther(database.fd.get(), F_RDLCK)) fail(common::permissionDenied, openingPlace);
  if (!database.readOnly && common::lockedByOther(database.fd.get(), F_WRLCK)) {
    database.fd.reset(common::openNonBlocking(file, O_RDONLY));
    if (!database.fd.isOpen()) failOpening(errno);
    database.readOnly = true;
    common::clearNonBlocking(database.fd.get());
    if (fstat(database.fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
      fail(common::pathFileAccessError, openingPlace);
  }

  database.fileLength = status.st_size;
  database.recordCount = recordCountForLength(database.fileLength);
  return database;
}

const unsigned char* fetchRecordBytes(SolventDatabase& database, int16_t n) {
  if (n < 1 || n > database.recordCount) fail(common::illegalFunctionCall, readingPlace);
  int64_t offset = int64_t{n - 1} * recordSize;
  // A walk that starts again (a new report) reads the file afresh.
  if (n <= database.lastFetched || !blockHolds(database, offset)) loadBlockAt(database, n);
  database.lastFetched = n;
  return database.block.data() + (offset - database.blockStart);
}

void fetchRecordInto(SolventDatabase& database, int16_t n, SolventRecord& record) {
  decodeRecordInto(fetchRecordBytes(database, n), record);
}

SolventRecord fetchRecord(SolventDatabase& database, int16_t n) {
  SolventRecord record;
  fetchRecordInto(database, n, record);
  return record;
}

const unsigned char* lastFetchedBytes(const SolventDatabase& database) {
  return database.block.data() + (int64_t{database.lastFetched - 1} * recordSize - database.blockStart);
}

void forgetReadAhead(SolventDatabase& database) {
  database.block.clear();
  database.blockStart = 0;
}

void closeDatabase(SolventDatabase& database) {
  database.fd.reset();
  database.block.clear();
  database.blockStart = 0;
  database.lastFetched = 0;
}

}  // namespace solventdb
