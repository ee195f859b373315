#include "tools/range_text.h"

#include <array>
#include <optional>
#include <string_view>

#include "common/plain_text.h"

namespace tools {

namespace {

constexpr size_t longestHinted = 64;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a text starts as a number: a digit, or a sign or a point and then one.
bool startsAsANumber(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  if (at < text.size() && text[at] == '.') ++at;
  return at < text.size() && isDigit(text[at]);
}

// Whether a text reads as one bound: it starts as a number, and no blank or further sign
// follows, but an exponent's.
bool isOneBound(std::string_view text) {
  if (!startsAsANumber(text)) return false;
  for (size_t at = 1; at < text.size(); ++at) {
    const char letter = static_cast<char>(text[at - 1] | 0x20);
    if (text[at] == ' ' || text[at] == '\t') return false;
    if ((text[at] == '-' || text[at] == '+') && letter != 'e' && letter != 'd') return false;
  }
  return true;
}

// The two bounds of "50-100", "50 to 100" and the like; none when the text splits into
// two numbers at no joint or at more than one.
std::optional<std::array<std::string, 2>> twoNumbers(std::string_view text) {
  static constexpr std::array<std::string_view, 6> joints = {"-", "\u2013", "\u2014", "..", "~", " to "};
  std::optional<std::array<std::string, 2>> found;
  for (std::string_view joint : joints) {
    // A dash right after the start, a sign, or an exponent's e belongs to a number.
    for (size_t at = text.find(joint, 1); at != std::string_view::npos; at = text.find(joint, at + 1)) {
      const char before = text[at - 1];
      const char letter = static_cast<char>(before | 0x20);
      const bool endsABound = isDigit(before) || before == '.' || before == ' ' ||
                              (letter >= 'a' && letter <= 'z' && letter != 'e' && letter != 'd');
      if (joint == "-" && !endsABound) continue;
      const std::string low = common::trimBlanks(text.substr(0, at));
      const std::string high = common::trimBlanks(text.substr(at + joint.size()));
      if (!startsAsANumber(low) || !startsAsANumber(high)) continue;
      if (found) return std::nullopt;  // two ways to read it
      found = std::array<std::string, 2>{low, high};
    }
  }
  return found;
}

// The number after a comparison sign that opens the text, and whether it is a minimum.
std::optional<std::pair<std::string, bool>> comparedNumber(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, bool>, 6> signs = {
      {{">=", true}, {"\u2265", true}, {">", true}, {"<=", false}, {"\u2264", false}, {"<", false}}};
  for (const auto& [sign, minimum] : signs) {
    if (text.substr(0, sign.size()) != sign) continue;
    const std::string number = common::trimBlanks(text.substr(sign.size()));
    if (!isOneBound(number)) return std::nullopt;
    return std::pair{number, minimum};
  }
  return std::nullopt;
}

}  // namespace

std::string notARangeMessage(const std::string& option, const std::string& given) {
  std::string message = option + ": \"" + given + "\" is not a range; write MIN:MAX, MIN: or :MAX";
  const std::string text = common::trimBlanks(given);
  // Two bounds with their units are short; a longer text is told no more (and costs no
  // look at each of its dashes).
  if (text.size() > longestHinted) return message;
  if (const auto bounds = twoNumbers(text)) {
    message += " (" + (*bounds)[0] + ":" + (*bounds)[1] + " for " + (*bounds)[0] + " to " + (*bounds)[1] + ")";
  } else if (const auto compared = comparedNumber(text)) {
    const std::string& number = compared->first;
    message += compared->second ? " (" + number + ": for at least " + number + ")" : " (:" + number + " for at most " + number + ")";
  } else if (isOneBound(text)) {
    message += " (" + text + ": for at least " + text + ", :" + text + " for at most " + text + ")";
  }
  return message;
}

}  // namespace tools
