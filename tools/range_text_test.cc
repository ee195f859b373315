#include "tools/range_text.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

TEST(NotARangeMessage, ShowsTheRangeATextWritesAnotherWay) {
  const std::string plain = "--bp: \"TEXT\" is not a range; write MIN:MAX, MIN: or :MAX";
  struct Case {
    const char* given;
    const char* hint;  // after the plain message; "" for none
  };
  const Case cases[] = {
      {"50-100", " (50:100 for 50 to 100)"},
      {"50 - 100", " (50:100 for 50 to 100)"},
      {"50\u2013100", " (50:100 for 50 to 100)"},  // an en dash
      {"50..100", " (50:100 for 50 to 100)"},
      {"50 to 100", " (50:100 for 50 to 100)"},
      {"50~100", " (50:100 for 50 to 100)"},
      {"-20-50", " (-20:50 for -20 to 50)"},
      {"-20--10", " (-20:-10 for -20 to -10)"},
      {"1.5-2.5", " (1.5:2.5 for 1.5 to 2.5)"},
      {"300K-350K", " (300K:350K for 300K to 350K)"},  // a unit stays with its number
      {"1e-5-1e-3", " (1e-5:1e-3 for 1e-5 to 1e-3)"},  // an exponent's sign is no joint
      {">100", " (100: for at least 100)"},
      {">= 100", " (100: for at least 100)"},
      {"\u2265100", " (100: for at least 100)"},
      {"<60", " (:60 for at most 60)"},
      {"\u226460", " (:60 for at most 60)"},
      {"100", " (100: for at least 100, :100 for at most 100)"},
      {" 100 ", " (100: for at least 100, :100 for at most 100)"},
      {"-5", " (-5: for at least -5, :-5 for at most -5)"},
      {"1e-3", " (1e-3: for at least 1e-3, :1e-3 for at most 1e-3)"},
      {"100C", " (100C: for at least 100C, :100C for at most 100C)"},
      {"hot", ""},
      {"", ""},
      {"50-", ""},
      {"-", ""},
      {">hot", ""},
      {">1-2", ""},
      {"50 100", ""},
      {"1-2-3", ""},  // two ways to read it
  };
  // A long text gets no hint, even one that reads as two numbers, and no time goes into
  // its dashes.
  const std::string dashes = "50-" + std::string(100000, '1');
  EXPECT_EQ(notARangeMessage("--bp", dashes).size(), plain.size() - 4 + dashes.size());
  for (const Case& c : cases) {
    std::string expected = plain;
    expected.replace(expected.find("TEXT"), 4, c.given);
    EXPECT_EQ(notARangeMessage("--bp", c.given), expected + c.hint) << c.given;
  }
}

}  // namespace
}  // namespace tools
