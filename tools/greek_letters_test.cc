#include "tools/greek_letters.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

TEST(GreekLetters, SpellsOutWhatTheCodePageCannotHoldOrEveryLetter) {
  struct Case {
    const char* text;
    const char* outside;  // GreekLetters::outsideTheCodePage
    const char* all;
  };
  const Case cases[] = {
      {"\u03B3-valerolactone", "gamma-valerolactone", "gamma-valerolactone"},
      {"\u03B1-pinene", "\u03B1-pinene", "alpha-pinene"},  // code page 437 holds alpha
      {"\u03B2-\u03B3", "\u03B2-gamma", "beta-gamma"},                // beta is held as 0xE1
      {"\u0393\u03A9\u03C9", "\u0393\u03A9omega", "gammaomegaomega"},  // capital Gamma and Omega are held
      {"\u03C2\u03C3", "sigma\u03C3", "sigmasigma"},                  // final sigma; sigma is held
      {"\u03A1\u03C1", "rhorho", "rhorho"},
      {"\u00E9ther", "\u00E9ther", "\u00E9ther"},  // no Greek letter
      {"\u03AC", "\u03AC", "\u03AC"},                // a letter with a mark: left alone
      {"\xCE", "\xCE", "\xCE"},                      // no UTF-8
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withGreekSpelledOut(c.text, GreekLetters::outsideTheCodePage), c.outside) << c.text;
    EXPECT_EQ(withGreekSpelledOut(c.text, GreekLetters::all), c.all) << c.text;
  }
}

}  // namespace
}  // namespace tools
