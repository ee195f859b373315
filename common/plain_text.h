#pragma once
// Small text helpers both programs need: the blank fill of stored texts, ASCII case.

#include <string>
#include <string_view>

namespace common {

// The text without the blanks (0x20) at its end; other bytes, tabs too, stay.
std::string trimTrailingSpaces(std::string_view text);
// The text without the blanks and tabs at either end.
std::string trimBlanks(std::string_view text);

// A to Z made a to z; every other byte, code page 437 letters too, as it is.
inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lowerAscii(std::string text);
// a to z made A to Z; every other byte as it is.
inline char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace common
