#include "tools/synonyms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <system_error>

#include "common/byte_lanes.h"
#include "common/cp437.h"
#include "common/plain_text.h"
#include "common/utf8.h"
#include "solventdb/criteria.h"
#include "tools/csv_reader.h"
#include "tools/init_directory.h"
#include "tools/nearest_name.h"
#include "tools/table_file.h"
#include "tools/tool_error.h"

namespace tools {

namespace {

constexpr const char* fileNameOfList = "synonyms.csv";

std::string storedName(std::string_view utf8, const std::string& fileName, int line) {
  std::optional<std::string> stored = common::utf8ToCp437(utf8);
  if (!stored) {
    throw ToolError(fileName + ", line " + std::to_string(line) + ": the name \"" + std::string(utf8) +
                    "\" holds a character the table cannot hold");
  }
  stored->resize(solventdb::nameLength, ' ');
  return *stored;
}

std::string shownName(std::string_view stored) { return common::cp437ToUtf8(common::trimTrailingSpaces(stored)); }

bool sameNameIgnoringCase(std::string_view stored, std::string_view text) {
  return common::lowerAscii(common::trimTrailingSpaces(stored)) == common::lowerAscii(std::string(text));
}

}  // namespace

namespace {

// What a byte of a text gives its key: itself, in lower case, and whether it is kept.
struct KeyByte {
  std::array<char, 256> lower{};
  std::array<uint8_t, 256> kept{};
};
constexpr KeyByte keyBytes = [] {
  KeyByte table;
  for (int c = 0; c < 256; ++c) {
    table.lower[static_cast<size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    table.kept[static_cast<size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
  }
  return table;
}();

// Appends the key of a text to `to`.
void appendSynonymKey(std::string& to, std::string_view text) {
  size_t length = to.size();
  to.resize(length + text.size());
  char* out = to.data();
  for (char c : text) {
    const auto code = static_cast<uint8_t>(c);
    out[length] = keyBytes.lower[code];
    length += keyBytes.kept[code];
  }
  to.resize(length);
}

}  // namespace

std::string synonymKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  appendSynonymKey(key, text);
  return key;
}

SynonymList readSynonyms(std::string_view bytes, const std::string& fileName) {
  SynonymList list;
  std::map<std::string, size_t, std::less<>> nameOfCas;  // the first "table" row's
  // Synonyms whose CAS number no "table" row had named yet, and their lines; a file keeps
  // a solvent's rows together, its "table" row first, so there are hardly any.
  struct Unnamed {
    size_t synonym;
    int line;
    std::string cas;
  };
  std::vector<Unnamed> unnamed;
  std::string lastCas;  // of the row before, and its name
  size_t lastName = 0;
  CsvReader reader = startCsv(bytes, fileName);
  CsvRow row;
  if (!readCsvRow(reader, row)) return {};
  if (row.fields != std::vector<std::string>{"cas", "synonym", "kind", "source"}) {
    throw ToolError(fileName + ", line " + std::to_string(row.line) + ": the header is not cas,synonym,kind,source");
  }
  // The name a CAS number stands for so far, if any.
  auto nameFor = [&](std::string_view cas) -> std::optional<size_t> {
    if (!lastCas.empty() && cas == lastCas) return lastName;
    auto found = nameOfCas.find(cas);
    if (found == nameOfCas.end()) return std::nullopt;
    lastCas = cas;
    lastName = found->second;
    return lastName;
  };
  auto add = [&](std::string_view text, std::string_view cas, int line) {
    const std::optional<size_t> name = nameFor(cas);
    if (!name) unnamed.push_back({list.synonyms.size(), line, std::string(cas)});
    Synonym synonym;
    synonym.keyAt = static_cast<uint32_t>(list.keys.size());
    appendSynonymKey(list.keys, text);
    synonym.keyLength = static_cast<uint32_t>(list.keys.size() - synonym.keyAt);
    synonym.textAt = static_cast<uint32_t>(list.texts.size());
    synonym.textLength = static_cast<uint32_t>(text.size());
    list.texts += text;
    synonym.name = name.value_or(0);
    list.synonyms.push_back(synonym);
  };
  // A row is about a hundred bytes; a "table" row gives two synonyms.
  list.synonyms.reserve(bytes.size() / 48);
  list.keys.reserve(bytes.size() / 2);
  list.texts.reserve(bytes.size() / 2);
  while (readCsvRow(reader, row)) {
    const std::string& cas = row.fields[0];
    if (row.fields[2] == "table") {
      // The CAS number names its solvent too.
      const auto [named, first] = nameOfCas.emplace(cas, list.names.size());
      if (first || lastCas != cas) {
        lastCas = cas;
        lastName = named->second;
      }
      list.names.push_back(storedName(row.fields[1], fileName, row.line));
      add(cas, cas, row.line);
    }
    add(row.fields[1], cas, row.line);
  }
  for (const Unnamed& synonym : unnamed) {
    auto found = nameOfCas.find(synonym.cas);
    if (found == nameOfCas.end()) {
      throw ToolError(fileName + ", line " + std::to_string(synonym.line) + ": no \"table\" row names the solvent " +
                      synonym.cas);
    }
    list.synonyms[synonym.synonym].name = found->second;
  }
  return list;
}

std::optional<SynonymList> loadSynonyms(const std::filesystem::path& tableFile) {
  const auto read = [](const std::filesystem::path& place) -> std::optional<SynonymList> {
    std::error_code error;
    if (!std::filesystem::is_regular_file(place, error)) return std::nullopt;
    return readSynonyms(readWholeFile(place), place.string());
  };
  if (std::optional<SynonymList> beside = read(tableFile.parent_path() / fileNameOfList)) return beside;
  std::filesystem::path sample;
  try {
    sample = findSampleDirectory(runningExecutable());
  } catch (const ToolError&) {
    return std::nullopt;  // no installed sample: the file beside the table is the only place
  }
  return read(sample / fileNameOfList);
}

std::vector<std::string> namesForSynonym(const SynonymList& list, std::string_view text) {
  const std::string key = synonymKey(text);
  std::vector<std::string> names;
  if (key.empty()) return names;
  // One look for one text: a walk of the list costs less than sorting it first.
  for (const Synonym& synonym : list.synonyms) {
    if (list.keyOf(synonym) != key) continue;
    const std::string& name = list.names[synonym.name];
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::vector<size_t> findByNameOrSynonym(const std::vector<solventdb::SolventRecord>& records, std::string_view utf8Text,
                                        const SynonymList* list) {
  std::vector<size_t> found;
  std::optional<std::string> text = common::utf8ToCp437(utf8Text);
  if (!text) return found;
  for (size_t n = 0; n < records.size(); ++n) {
    if (sameNameIgnoringCase(records[n].name, *text)) found.push_back(n);
  }
  if (!found.empty()) return found;
  if (list) {
    const std::vector<std::string> names = namesForSynonym(*list, utf8Text);
    for (size_t n = 0; n < records.size(); ++n) {
      if (std::find(names.begin(), names.end(), records[n].name) != names.end()) found.push_back(n);
    }
    if (!found.empty()) return found;
  }
  std::array<std::string, solventdb::fieldCount> fields{};
  fields[0] = *text;
  const solventdb::SearchCriteria criteria = solventdb::buildCriteria(fields);
  for (size_t n = 0; n < records.size(); ++n) {
    if (solventdb::matchesCriteria(records[n], criteria)) found.push_back(n);
  }
  return found;
}

NearestNames::NearestNames(std::string_view utf8Text, size_t count) : key_(synonymKey(utf8Text)), count_(count) {
  // A key longer than the text by more than a third of its own length.
  farFrom_ = key_.size() + 1;
  while (farFrom_ - std::max<size_t>(1, farFrom_ / 3) <= key_.size()) ++farFrom_;
  for (int c = 0; c < 0x80; ++c) {
    farStart_[static_cast<size_t>(c)] = keyBytes.kept[static_cast<size_t>(c)] && !(key_.size() >= 2 && common::lowerAscii(static_cast<char>(c)) == key_[0]);
  }
}

namespace {

// The key of a stored text (code page 437) into a fixed buffer: as synonymKey of its
// UTF-8, cut at the buffer's end.
std::string_view storedKey(std::string_view stored, std::array<char, 128>& buffer) {
  size_t length = 0;
  for (char byte : stored) {
    const auto code = static_cast<uint8_t>(byte);
    if (code < 0x80) {
      const char c = common::lowerAscii(byte);
      if (((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && length < buffer.size()) buffer[length++] = c;
      continue;
    }
    std::string utf8;  // a character beyond ASCII: rare in names
    common::appendUtf8(utf8, common::cp437ToUnicode(code));
    for (char part : utf8) {
      if (length < buffer.size()) buffer[length++] = part;
    }
  }
  return std::string_view(buffer.data(), length);
}

// What a stored byte adds to a key at most: 1 for an ASCII letter or digit, 3 for a
// character beyond ASCII (its UTF-8), 0 for another. At least, such a character adds 2.
constexpr uint8_t keyBytesAtMost(uint8_t c) {
  const bool letter = static_cast<uint8_t>((c | 0x20) - 'a') < 26;
  const bool digit = static_cast<uint8_t>(c - '0') < 10;
  return static_cast<uint8_t>((letter | digit) + 3 * (c >> 7));
}
constexpr uint8_t keyBytesAtLeast(uint8_t c) { return static_cast<uint8_t>(keyBytesAtMost(c) - (c >> 7)); }
// Whether a byte starts a part of a name.
constexpr bool isPartSeparator(uint8_t c) { return c == '(' || c == ')' || c == ','; }

// The most and the least a name's key can be long, and whether the name has parts.
struct KeyShape {
  size_t length = 0;
  size_t lengthAtLeast = 0;
  bool parts = false;
};

// 16 bytes at a time, by the rules of keyBytesAtMost and isPartSeparator.
using common::Bytes16;
using common::load16;
using common::SignedBytes16;
struct KeyShape16 {
  Bytes16 length;         // each lane at most 3
  Bytes16 lengthAtLeast;  // each lane at most 2
  Bytes16 separator;      // nonzero where a byte starts a part
};
// Nonzero where a byte starts a part; '(' and ')' are one bit apart.
Bytes16 separatorsOf16(Bytes16 c) { return reinterpret_cast<Bytes16>(((c | 1) == ')') | (c == ',')); }
KeyShape16 keyShapeOf16(Bytes16 c) {
  const Bytes16 letter = reinterpret_cast<Bytes16>(static_cast<Bytes16>((c | 0x20) - 'a') < 26);
  const Bytes16 digit = reinterpret_cast<Bytes16>(static_cast<Bytes16>(c - '0') < 10);
  const Bytes16 alphanumeric = (letter | digit) & 1;
  const Bytes16 beyondAscii = reinterpret_cast<Bytes16>(reinterpret_cast<SignedBytes16>(c) < 0);
  return {alphanumeric | (beyondAscii & 3), alphanumeric | (beyondAscii & 2), separatorsOf16(c)};
}
// A stored name is read as bytes 0-15, 16-31 and 19-34, the last with its first 13 lanes
// (bytes 19-31, read already) masked off by this.
constexpr Bytes16 lastThreeOf35 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
// The sum of the lanes, which must not pass 255.
size_t laneSum(Bytes16 lanes) {
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  return static_cast<size_t>(((halves[0] + halves[1]) * 0x0101010101010101u) >> 56);
}

KeyShape keyShapeOf(std::string_view name) {
  static_assert(solventdb::nameLength == 35, "a stored name is two rows of 16 bytes and 3 more");
  if (name.size() == solventdb::nameLength) {
    // 35 bytes of 3 at most each sum to 105.
    const KeyShape16 first = keyShapeOf16(load16(name.data()));
    const KeyShape16 second = keyShapeOf16(load16(name.data() + 16));
    const KeyShape16 last = keyShapeOf16(load16(name.data() + 19));
    const Bytes16 length = first.length + second.length + (last.length & lastThreeOf35);
    const Bytes16 lengthAtLeast = first.lengthAtLeast + second.lengthAtLeast + (last.lengthAtLeast & lastThreeOf35);
    const Bytes16 separator = first.separator | second.separator | (last.separator & lastThreeOf35);
    return {laneSum(length), laneSum(lengthAtLeast), laneSum(separator & 1) > 0};
  }
  KeyShape shape;
  for (char byte : name) {
    shape.length += keyBytesAtMost(static_cast<uint8_t>(byte));
    shape.lengthAtLeast += keyBytesAtLeast(static_cast<uint8_t>(byte));
    shape.parts = shape.parts || isPartSeparator(static_cast<uint8_t>(byte));
  }
  return shape;
}

}  // namespace

// A name and each part of it in brackets or between commas there: "2-Propanol
// (isopropanol, IPA)" is near "2-propanol", "isopropanol" and "IPA". One look at the bytes
// tells whether the name has parts and how long its key is, so a name too far off costs
// no more than that.
// Whether a stored name is surely too far off: it does not start as the text, its key is
// too long to be near by its first 16 bytes alone (the most edits grow by a third of the
// length, slower than the length), and it has no parts. The usual name of a table, told
// by a part of it.
inline bool NearestNames::isSurelyFar(const char* storedName) const {
  // A name that starts with another byte than an ASCII letter or digit, or as the text,
  // is left to the closer look.
  if (!farStart_[static_cast<uint8_t>(storedName[0])]) return false;
  const Bytes16 start = load16(storedName);
  if (laneSum(keyShapeOf16(start).lengthAtLeast) < farFrom_) return false;
  return common::allZero(separatorsOf16(start) | separatorsOf16(load16(storedName + 16)) |
                         separatorsOf16(load16(storedName + 19) & lastThreeOf35));
}

void NearestNames::considerName(std::string_view storedName) {
  if (!slots_.empty()) markHeld(storedName);
  if (storedName.size() == solventdb::nameLength && isSurelyFar(storedName.data())) return;
  considerCloser(storedName);
}

void NearestNames::considerCloser(std::string_view storedName) {
  char first = 0;  // of the key
  for (char byte : storedName) {
    if (keyBytesAtMost(static_cast<uint8_t>(byte))) {
      first = common::lowerAscii(byte);
      break;
    }
  }
  const bool startsAlike = key_.size() >= 2 && first == key_[0];
  const KeyShape shape = keyShapeOf(storedName);
  const bool parts = shape.parts;
  // Edits up to a third of the longer: the longest key may be long enough, the shortest
  // short enough.
  const auto most = [this](size_t length) { return std::max<size_t>(1, std::max(length, key_.size()) / 3); };
  const bool wholeMayBeNear =
      shape.length + most(shape.length) >= key_.size() &&
      (shape.lengthAtLeast <= key_.size() + most(shape.lengthAtLeast) || startsAlike || static_cast<uint8_t>(first) >= 0x80);
  if (!wholeMayBeNear && !parts) return;
  std::string_view name = storedName;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::array<char, 128> buffer;
  if (wholeMayBeNear) {
    const std::string_view key = storedKey(name, buffer);
    if (isWorthCounting(key)) kept_.keep(key, storedName, shownName(storedName), count_);
  }
  while (parts && !name.empty()) {
    size_t end = 0;
    while (end < name.size() && name[end] != '(' && name[end] != ')' && name[end] != ',') ++end;
    if (end == name.size()) end = std::string_view::npos;
    const std::string_view key = storedKey(name.substr(0, end), buffer);
    if (isWorthCounting(key)) kept_.keep(key, storedName, shownName(storedName), count_);
    if (end == std::string_view::npos) break;
    name.remove_prefix(end + 1);
  }
}

namespace {

// A name's hash from its first 24 bytes, where stored names differ (the rest is mostly
// blanks); any other length by the library's.
size_t nameHash(std::string_view name) {
  if (name.size() < 24) return std::hash<std::string_view>{}(name);
  uint64_t parts[3];
  std::memcpy(parts, name.data(), sizeof parts);
  const uint64_t mixed = parts[0] * 0x9E3779B97F4A7C15u ^ parts[1] * 0xC2B2AE3D27D4EB4Fu ^ parts[2] * 0x165667B19E3779F9u;
  return static_cast<size_t>(mixed ^ (mixed >> 29));
}

}  // namespace

size_t NearestNames::slotOf(std::string_view storedName) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = nameHash(storedName) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] < 0 || heldName(slots_[slot]) == storedName) return slot;
  }
}

namespace {

// The bit of a name's first two bytes in heldStarts_.
size_t startOf(std::string_view storedName) {
  return static_cast<uint8_t>(storedName[0]) | static_cast<size_t>(static_cast<uint8_t>(storedName[1])) << 8;
}

}  // namespace

void NearestNames::markHeld(std::string_view storedName) {
  if (storedName.size() >= 2 && !(heldStarts_[startOf(storedName) / 64] >> (startOf(storedName) % 64) & 1)) return;
  const int at = slots_[slotOf(storedName)];
  if (at >= 0) held_[static_cast<size_t>(at)] = true;
}

void NearestNames::considerSynonyms(const SynonymList& list) {
  list_ = &list;
  std::vector<size_t> names;  // of the near synonyms, into list.names, each once
  std::vector<bool> named(list.names.size(), false);
  for (size_t k = 0; k < list.synonyms.size(); ++k) {
    const Synonym& synonym = list.synonyms[k];
    if (!isWorthCounting(list.keyOf(synonym))) continue;
    synonyms_.push_back(k);
    if (!named[synonym.name]) names.push_back(synonym.name);
    named[synonym.name] = true;
  }
  // At most a quarter of the slots taken, so that a name not there is known at once.
  size_t slotCount = 1;
  while (slotCount < 4 * names.size()) slotCount *= 2;
  slots_.assign(names.empty() ? 0 : slotCount, -1);
  heldStarts_.assign(65536 / 64, 0);
  for (size_t name : names) {
    const std::string& storedName = list.names[name];
    int& slot = slots_[slotOf(storedName)];
    if (slot >= 0) continue;  // two "table" rows that store one name
    slot = static_cast<int>(heldNames_.size());
    heldNames_.push_back(name);
    if (storedName.size() >= 2) heldStarts_[startOf(storedName) / 64] |= uint64_t{1} << (startOf(storedName) % 64);
  }
  held_.assign(heldNames_.size(), false);
}

// Only what nearestNames could take: one that starts with the text, or of a length a few
// edits away.
bool NearestNames::isWorthCounting(std::string_view key) const {
  // A part of digits alone ("(2)", a number after the name) is no name.
  if (key_.empty() || std::none_of(key.begin(), key.end(), [](char c) { return c < '0' || c > '9'; })) return false;
  const size_t most = std::max<size_t>(1, std::max(key.size(), key_.size()) / 3);
  if (key_.size() >= 2 && key.starts_with(key_)) return true;
  return key.size() <= key_.size() + most && key_.size() <= key.size() + most;
}

// Each key once for as many solvents as are shown: a table of many names sharing a part
// keeps a few of them.
void NearestNames::Kept::keep(std::string_view key, std::string_view storedName, std::string shown, size_t count) {
  auto at = byKey.find(key);
  if (at == byKey.end()) {
    at = byKey.emplace(std::string(key), std::vector<size_t>()).first;
    keyOrder.push_back(at->first);
  }
  std::vector<size_t>& same = at->second;
  if (same.size() >= count) return;
  for (size_t k : same) {
    if (best[k].storedName == storedName) return;  // met again
  }
  same.push_back(best.size());
  best.push_back({std::string(key), std::string(storedName), std::move(shown)});
}

std::vector<std::string> NearestNames::names() const {
  // The synonyms of the solvents the table holds, after its names.
  Kept all = kept_;
  for (size_t k : synonyms_) {
    const Synonym& synonym = list_->synonyms[k];
    const std::string& storedName = list_->names[synonym.name];
    if (!held_[static_cast<size_t>(slots_[slotOf(storedName)])]) continue;
    all.keep(list_->keyOf(synonym), storedName, shownName(storedName) + ", as " + std::string(list_->textOf(synonym)), count_);
  }
  std::vector<std::string> keys = nearestNames(key_, all.keyOrder, all.keyOrder.size());
  if (showsOwnKey_ && all.byKey.count(key_)) keys.insert(keys.begin(), key_);
  std::vector<std::string> shown, solvents;
  for (const std::string& key : keys) {
    for (size_t k : all.byKey.at(key)) {
      const Candidate& candidate = all.best[k];
      if (shown.size() == count_) break;
      if (std::find(solvents.begin(), solvents.end(), candidate.storedName) != solvents.end()) continue;
      solvents.push_back(candidate.storedName);
      shown.push_back(candidate.shown);
    }
  }
  return shown;
}

}  // namespace tools
