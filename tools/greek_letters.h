#pragma once
// Greek letters in a name as the table writes them: spelled out ("gamma-Valerolactone",
// "alpha-Pinene"). A chemist types "γ-valerolactone"; code page 437 holds α, β, δ and ε
// but not γ or ω, so a name typed with those could not even be looked for.

#include <string>
#include <string_view>

namespace tools {

enum class GreekLetters {
  outsideTheCodePage,  // only those code page 437 cannot hold (γ, ω, ...)
  all,                 // α, β, δ and ε too
};

// The UTF-8 text with those Greek letters (U+0391 to U+03C9) written as their English
// names in lower case: "γ-valerolactone" is "gamma-valerolactone". Everything else is
// left as it is, bytes that are no UTF-8 too.
std::string withGreekSpelledOut(std::string_view utf8Text, GreekLetters which);

}  // namespace tools
