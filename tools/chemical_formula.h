#pragma once
// Molecular formulas written as element symbols with counts ("C2H6O", "CH3COOH").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ElementCount {
  std::string symbol;
  int count = 0;
};

// The elements in the order they first appear, each with its total count. Nothing when the
// text is empty or holds anything but known element symbols each followed by an optional
// count from 1 to 9999 (no brackets, charges, dots or blanks). Throws nothing.
std::optional<std::vector<ElementCount>> parseFormula(std::string_view text);

// The formulas a text typed without regard to case can be ("ch3oh", "cs2"): each run of
// letters split into element symbols, a capital alone or a capital and a small letter, in
// every way that names known elements, with the counts as parseFormula takes them. One
// symbol before two where both fit ("co": "CO", then "Co"); at most `most`. None for a
// text parseFormula reads as written, or that holds anything but letters and digits, or
// that is longer than 64 bytes. Throws nothing.
std::vector<std::string> formulaReadings(std::string_view text, size_t most);

// The formulas a text stands for: itself when parseFormula reads it as written, else its
// formulaReadings (at most 8). None for a text that is no formula. Throws nothing.
std::vector<std::string> formulasOf(std::string_view text);

// The Hill formulas of formulasOf, each once: "CH3CN" is C2H3N, "ch2cl2" CH2Cl2. Throws
// nothing.
std::vector<std::string> hillFormulasOf(std::string_view text);

// The formula's molecular weight in g/mol from the standard atomic weights; nothing when
// parseFormula gives nothing. Throws nothing.
std::optional<double> formulaWeight(std::string_view text);

// The Hill formula of these elements: with carbon, C first, then H, then the rest
// alphabetically; without carbon, all alphabetically. A count of 1 is not written.
std::string hillFormula(std::vector<ElementCount> elements);

// True when the text is a formula written in Hill order with each element once.
bool isHillFormula(std::string_view text);

}  // namespace tools
