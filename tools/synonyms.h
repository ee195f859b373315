#pragma once
// The other names chemists give the solvents of the table: IUPAC names, common names,
// abbreviations and CAS numbers, each tied to the name the table stores, with its source.
// They live in synonyms.csv beside the sample table: the columns cas, synonym, kind and
// source, one synonym to a row. The kind "table" gives the name as the table stores it
// for that CAS number.

#include <array>
#include <filesystem>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solventdb/solvent_record.h"

namespace tools {

struct Synonym {
  uint32_t keyAt = 0, keyLength = 0;    // the synonym compared, in SynonymList::keys
  uint32_t textAt = 0, textLength = 0;  // as written, in SynonymList::texts
  size_t name = 0;                      // the name it stands for, in names
};

// The texts and keys one after another in two strings, so that reading the file costs
// no allocation a synonym.
struct SynonymList {
  std::vector<Synonym> synonyms;   // in the file's order, a solvent's CAS number after its "table" row
  std::vector<std::string> names;  // as the table stores them (35 bytes, code page 437)
  std::string keys;                // lower case, letters and digits only
  std::string texts;
  std::string_view keyOf(const Synonym& synonym) const { return {keys.data() + synonym.keyAt, synonym.keyLength}; }
  std::string_view textOf(const Synonym& synonym) const { return {texts.data() + synonym.textAt, synonym.textLength}; }
};

// The key a text is compared by: ASCII letters in lower case and digits, every other
// ASCII character left out, other bytes kept ("Methyl tert-butyl ether" and
// "methyl-tert butyl ether" are the same; so are "67-64-1" and "67641").
std::string synonymKey(std::string_view text);

// Reads the text of a synonyms file. Throws ToolError naming the line of a fault: the
// reader's, another header, a CAS number no "table" row names.
SynonymList readSynonyms(std::string_view bytes, const std::string& fileName);

// The synonyms file for a table: synonyms.csv beside the table, else the one installed
// beside the sample table; nothing when there is neither. Throws ToolError for a file
// that is there but cannot be read.
std::optional<SynonymList> loadSynonyms(const std::filesystem::path& tableFile);

// The stored names (35 bytes) of the solvents one of whose synonyms is the whole text,
// compared by key; none for a text with an empty key.
std::vector<std::string> namesForSynonym(const SynonymList& list, std::string_view text);

// The records a text names, for a command that acts on one solvent: those whose name is
// the text (without the blank fill, in any case), else those with a synonym that is the
// text, else those whose name holds the text as the search form finds it. Indexes into
// `records`; `list` may be null.
std::vector<size_t> findByNameOrSynonym(const std::vector<solventdb::SolventRecord>& records,
                                        std::string_view utf8Text, const SynonymList* list);

// The names nearest a text that found nothing, gathered one candidate at a time: the
// table's names (as stored) and the synonyms, compared by their keys as nearestNames
// compares names, each solvent once, the table's names first among the as near. A
// synonym counts only for a solvent the table holds: considerSynonyms comes first (once,
// with a list that outlives the gathering), and considerName then meets its name. A name
// too far off to be near costs no allocation, so a query can gather while it walks the
// table. UTF-8: "Dichloromethane (DCM)", or with the synonym that came nearest,
// "Dichloromethane (DCM), as methylene chloride".
struct NearestNames {
  explicit NearestNames(std::string_view utf8Text, size_t count = 3);
  // A name whose key is the text's own is shown too, first: for a text read another way
  // than it was given ("alpha-pinene" for "α-pinene"), which that name did not hold.
  void showTheTextsOwnKey() { showsOwnKey_ = true; }
  void considerSynonyms(const SynonymList& list);
  void considerName(std::string_view storedName);
  std::vector<std::string> names() const;

 private:
  struct Candidate {
    std::string key;
    std::string storedName;
    std::string shown;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  // The candidates: each key once, for as many solvents as are shown.
  struct Kept {
    std::vector<Candidate> best;
    std::unordered_map<std::string, std::vector<size_t>, KeyHash, std::equal_to<>> byKey;  // into best
    std::vector<std::string> keyOrder;  // the keys in the order they came
    void keep(std::string_view key, std::string_view storedName, std::string shown, size_t count);
  };
  bool isWorthCounting(std::string_view key) const;
  std::string key_;
  size_t count_;
  bool showsOwnKey_ = false;
  Kept kept_;
  // The synonyms near enough, and whether the table holds each one's solvent: the names
  // of those solvents in a table of their own, looked up in a few steps for every name the
  // walk meets (open addressing, a power of two slots, -1 for none).
  const SynonymList* list_ = nullptr;
  std::vector<size_t> synonyms_;        // into list_->synonyms
  std::vector<size_t> heldNames_;       // into list_->names, distinct
  std::vector<bool> held_;              // of heldNames_
  std::vector<int> slots_;              // into heldNames_
  std::vector<uint64_t> heldStarts_;    // a bit for the first two bytes of each
  const std::string& heldName(int at) const { return list_->names[heldNames_[static_cast<size_t>(at)]]; }  // at: into heldNames_
  size_t slotOf(std::string_view storedName) const;  // where it is, or the free slot for it
  void markHeld(std::string_view storedName);
  size_t farFrom_ = 0;  // a key this long or longer is too long to be near
  std::array<bool, 256> farStart_{};  // a name's first byte: an ASCII letter or digit the text does not start with
  bool isSurelyFar(const char* storedName) const;  // of 35 bytes
  // considerName past its quick look.
  [[gnu::noinline]] void considerCloser(std::string_view storedName);
};

}  // namespace tools
