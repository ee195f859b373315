#include "tools/greek_letters.h"

#include <array>

#include "common/cp437.h"

namespace tools {

namespace {

// U+03B1 alpha to U+03C9 omega, with U+03C2 the final sigma; a capital, U+0391 to U+03A9,
// is 0x20 below its small letter (U+03A2 is none).
constexpr std::array<const char*, 25> names = {
    "alpha", "beta", "gamma", "delta", "epsilon", "zeta",    "eta", "theta", "iota", "kappa", "lambda", "mu", "nu",
    "xi",    "omicron", "pi", "rho", "sigma",   "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega"};

const char* nameOf(char32_t letter) {
  if (letter >= 0x03B1 && letter <= 0x03C9) return names[letter - 0x03B1];
  if (letter >= 0x0391 && letter <= 0x03A9 && letter != 0x03A2) return names[letter - 0x0391];
  return nullptr;
}

}  // namespace

std::string withGreekSpelledOut(std::string_view utf8Text, GreekLetters which) {
  std::string text;
  text.reserve(utf8Text.size());
  for (size_t at = 0; at < utf8Text.size(); ++at) {
    const unsigned char lead = static_cast<unsigned char>(utf8Text[at]);
    // Every Greek letter is two bytes: CE or CF, then a continuation byte.
    if ((lead == 0xCE || lead == 0xCF) && at + 1 < utf8Text.size()) {
      const unsigned char next = static_cast<unsigned char>(utf8Text[at + 1]);
      const char32_t letter = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
      const char* name = (next & 0xC0) == 0x80 ? nameOf(letter) : nullptr;
      if (name && (which == GreekLetters::all || !common::utf8ToCp437(utf8Text.substr(at, 2)))) {
        text += name;
        ++at;
        continue;
      }
    }
    text += utf8Text[at];
  }
  return text;
}

}  // namespace tools
