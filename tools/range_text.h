#pragma once
// The message for a range option's text that is no range ("50-100", ">100", "100"): what
// to write instead, and where the text reads as a range written another way, that range.

#include <string>

namespace tools {

// "--bp: \"50-100\" is not a range; write MIN:MAX, MIN: or :MAX (50:100 for 50 to 100)".
// A text of two numbers joined by a dash, an en or em dash, "..", "~" or " to " gets the
// same two as MIN:MAX; one after >, >=, \u2265 gets MIN:, one after <, <=, \u2264 gets :MAX; a
// number alone gets both of those. A number here is anything that starts as one (a
// digit, or a sign or point before one), so a bound with a unit keeps it.
std::string notARangeMessage(const std::string& option, const std::string& given);

}  // namespace tools
