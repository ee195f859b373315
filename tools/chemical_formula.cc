#include "tools/chemical_formula.h"

#include <algorithm>

#include "common/plain_text.h"
#include "tools/atomic_weights.h"

namespace tools {

namespace {

constexpr int largestCount = 9999;
constexpr size_t longestReadText = 64;

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return isUpper(c) || isLower(c); }

// The count after a symbol that ends at `at`: where it ends and its value, 1 when no digit
// follows; none for a count of 0, with a leading 0 or beyond largestCount.
struct Count {
  size_t end;
  int value;
};
std::optional<Count> countAt(std::string_view text, size_t at) {
  if (at == text.size() || !isDigit(text[at])) return Count{at, 1};
  if (text[at] == '0') return std::nullopt;
  int value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > largestCount) return std::nullopt;
  }
  return Count{at, value};
}

// The symbol of `length` letters at `at`, written as a symbol is, when it names an element.
std::optional<std::string> symbolAt(std::string_view text, size_t at, size_t length) {
  if (at + length > text.size() || !isLetter(text[at]) || (length == 2 && !isLetter(text[at + 1]))) return std::nullopt;
  std::string symbol(1, common::upperAscii(text[at]));
  if (length == 2) symbol += common::lowerAscii(text[at + 1]);
  if (!standardAtomicWeight(symbol)) return std::nullopt;
  return symbol;
}

// Where the symbol of `length` letters at `at` and its count end; npos when they cannot be
// read there.
size_t stepEnd(std::string_view text, size_t at, size_t length) {
  if (!symbolAt(text, at, length)) return std::string_view::npos;
  const std::optional<Count> count = countAt(text, at + length);
  return count ? count->end : std::string_view::npos;
}

}  // namespace

std::optional<std::vector<ElementCount>> parseFormula(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<ElementCount> elements;
  size_t at = 0;
  while (at < text.size()) {
    if (!isUpper(text[at])) return std::nullopt;
    size_t end = at + 1;
    if (end < text.size() && isLower(text[end])) ++end;
    std::string symbol(text.substr(at, end - at));
    if (!standardAtomicWeight(symbol)) return std::nullopt;
    const std::optional<Count> count = countAt(text, end);
    if (!count) return std::nullopt;
    auto same = std::find_if(elements.begin(), elements.end(),
                             [&](const ElementCount& e) { return e.symbol == symbol; });
    if (same == elements.end()) {
      elements.push_back({symbol, count->value});
    } else {
      same->count += count->value;
    }
    at = count->end;
  }
  return elements;
}

std::vector<std::string> formulaReadings(std::string_view text, size_t most) {
  if (text.empty() || text.size() > longestReadText || parseFormula(text)) return {};
  if (!std::all_of(text.begin(), text.end(), [](char c) { return isLetter(c) || isDigit(c); })) return {};
  // Whether the text from each place on reads as symbols and counts, worked from the end,
  // so that the readings are made without a step into a dead end.
  std::vector<bool> readsFrom(text.size() + 1, false);
  readsFrom[text.size()] = true;
  for (size_t at = text.size(); at-- > 0;) {
    for (size_t length : {1, 2}) {
      const size_t end = stepEnd(text, at, length);
      if (end != std::string_view::npos && readsFrom[end]) readsFrom[at] = true;
    }
  }
  std::vector<std::string> readings;
  std::string reading;
  const auto readFrom = [&](auto& self, size_t at) -> void {
    if (readings.size() == most) return;
    if (at == text.size()) {
      readings.push_back(reading);
      return;
    }
    for (size_t length : {1, 2}) {
      const size_t end = stepEnd(text, at, length);
      if (end == std::string_view::npos || !readsFrom[end]) continue;
      const size_t before = reading.size();
      reading += *symbolAt(text, at, length);
      reading += text.substr(at + length, end - at - length);
      self(self, end);
      reading.resize(before);
    }
  };
  if (readsFrom[0]) readFrom(readFrom, 0);
  return readings;
}

std::vector<std::string> formulasOf(std::string_view text) {
  std::vector<std::string> readings = formulaReadings(text, 8);
  if (readings.empty() && parseFormula(text)) readings.emplace_back(text);
  return readings;
}

std::vector<std::string> hillFormulasOf(std::string_view text) {
  std::vector<std::string> formulas;
  for (const std::string& reading : formulasOf(text)) {
    const std::string hill = hillFormula(*parseFormula(reading));
    if (std::find(formulas.begin(), formulas.end(), hill) == formulas.end()) formulas.push_back(hill);
  }
  return formulas;
}

std::optional<double> formulaWeight(std::string_view text) {
  std::optional<std::vector<ElementCount>> elements = parseFormula(text);
  if (!elements) return std::nullopt;
  double weight = 0;
  for (const ElementCount& element : *elements) {
    weight += *standardAtomicWeight(element.symbol) * element.count;
  }
  return weight;
}

std::string hillFormula(std::vector<ElementCount> elements) {
  bool hasCarbon = std::any_of(elements.begin(), elements.end(),
                               [](const ElementCount& e) { return e.symbol == "C"; });
  auto rank = [&](const ElementCount& e) {
    if (hasCarbon && e.symbol == "C") return 0;
    if (hasCarbon && e.symbol == "H") return 1;
    return 2;
  };
  std::stable_sort(elements.begin(), elements.end(), [&](const ElementCount& a, const ElementCount& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return a.symbol < b.symbol;
  });
  std::string text;
  for (const ElementCount& element : elements) {
    text += element.symbol;
    if (element.count != 1) text += std::to_string(element.count);
  }
  return text;
}

bool isHillFormula(std::string_view text) {
  std::optional<std::vector<ElementCount>> elements = parseFormula(text);
  return elements && hillFormula(*elements) == text;
}

}  // namespace tools
