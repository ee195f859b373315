#include "common/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/utf8.h"

namespace common {

namespace {

// Bytes 0x00 to 0x1F: the glyphs the code page gives the control codes.
constexpr std::array<char16_t, 32> lowGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> highGlyphs = {
    // 0x80: accented letters
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: Greek and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters that are not the code page's own but that texts use for the same letter:
// Greek small mu and beta for the micro sign and sharp s, the ohm and n-ary sum signs.
constexpr std::array<std::pair<char32_t, uint8_t>, 4> aliases = {{
    {0x03BC, 0xE6}, {0x03B2, 0xE1}, {0x2126, 0xEA}, {0x2211, 0xE4},
}};

constexpr std::array<char, 32> lowStandIns = {
    ' ', 'o', 'o', '*', '*', '*', '*', '*', '#', 'o', '#', '?', '?', '?', '?', '*',
    '>', '<', '|', '!', 'P', 'S', '-', '|', '^', 'v', '>', '<', 'L', '-', '^', 'v',
};

constexpr std::array<char, 128> highStandIns = {
    // 0x80
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',
    // 0x90
    'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',
    // 0xA0
    'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o', '?', '-', '-', '?', '?', '!', '<', '>',
    // 0xB0
    '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',
    // 0xC0
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '-', '+', '+',
    // 0xD0
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',
    // 0xE0
    'a', 'B', 'G', 'p', 'S', 's', 'u', 't', 'F', 'O', 'O', 'd', '?', 'o', 'e', 'n',
    // 0xF0
    '=', '+', '>', '<', '|', '|', '/', '~', 'o', '.', '.', '?', 'n', '2', '#', ' ',
};

// The reverse table, built once: (character, byte) sorted by character.
using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 256 + aliases.size()>;

ReverseTable buildReverseTable() {
  ReverseTable table{};
  for (int byte = 0; byte < 256; ++byte)
    table[byte] = {cp437ToUnicode(static_cast<uint8_t>(byte)), static_cast<uint8_t>(byte)};
  std::copy(aliases.begin(), aliases.end(), table.begin() + 256);
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) {
  if (byte < 0x20) return lowGlyphs[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return 0x2302;
  return highGlyphs[byte - 0x80];
}

char32_t cp437Glyph(uint8_t byte) {
  if (byte == 0x00 || byte == 0xFF) return U' ';
  return cp437ToUnicode(byte);
}

std::optional<uint8_t> unicodeToCp437(char32_t ch) {
  // Control characters stand for the same codes in either text, and ASCII is itself.
  if (ch < 0x80) return static_cast<uint8_t>(ch);
  static const ReverseTable table = buildReverseTable();
  const auto found = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{ch, 0});
  if (found == table.end() || found->first != ch) return std::nullopt;
  return found->second;
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(byte)));
  return out;
}

std::optional<std::string> utf8ToCp437(std::string_view utf8, size_t* badOffset) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    // A run of ASCII is itself.
    size_t ascii = pos;
    while (ascii < utf8.size() && static_cast<uint8_t>(utf8[ascii]) < 0x80) ++ascii;
    out.append(utf8.data() + pos, ascii - pos);
    pos = ascii;
    if (pos == utf8.size()) break;
    const auto decoded = decodeUtf8At(utf8, pos);
    const auto byte = decoded ? unicodeToCp437(decoded->ch) : std::nullopt;
    if (!byte) {
      if (badOffset) *badOffset = pos;
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
    pos += decoded->length;
  }
  return out;
}

char asciiStandIn(uint8_t byte) {
  if (byte < 0x20) return lowStandIns[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return '^';
  return highStandIns[byte - 0x80];
}

}  // namespace common
