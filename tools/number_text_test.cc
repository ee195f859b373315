#include "tools/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/celsius_by_printing.h"

namespace tools {
namespace {

uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

TEST(ParseStoredNumber, TakesPlainDecimalsOnly) {
  struct Case {
    const char* text;
    NumberStatus status;
    float value;
  };
  const Case cases[] = {
      {"58.08", NumberStatus::ok, 58.08f},  {" 12 ", NumberStatus::ok, 12},
      {"+5", NumberStatus::ok, 5},          {".5", NumberStatus::ok, 0.5f},
      {"5.", NumberStatus::ok, 5},          {"1e3", NumberStatus::ok, 1000},
      {"2.5E-1", NumberStatus::ok, 0.25f},  {"1e-45", NumberStatus::ok, std::numeric_limits<float>::denorm_min()},
      {"", NumberStatus::notANumber, 0},    {"-", NumberStatus::notANumber, 0},
      {".", NumberStatus::notANumber, 0},   {"1e", NumberStatus::notANumber, 0},
      {"e5", NumberStatus::notANumber, 0},  {"1.2.3", NumberStatus::notANumber, 0},
      {"1 000", NumberStatus::notANumber, 0}, {"12%", NumberStatus::notANumber, 0},
      {"&H10", NumberStatus::notANumber, 0}, {"0x10", NumberStatus::notANumber, 0},
      {"nan", NumberStatus::notANumber, 0}, {"-inf", NumberStatus::notANumber, 0},
      {"1e39", NumberStatus::outOfRange, 0}, {"1e-50", NumberStatus::outOfRange, 0},
  };
  for (const Case& c : cases) {
    ParsedNumber parsed = parseStoredNumber(c.text);
    EXPECT_EQ(parsed.status, c.status) << c.text;
    if (c.status == NumberStatus::ok) {
      EXPECT_EQ(bitsOf(parsed.value), bitsOf(c.value)) << c.text;
    }
  }
  EXPECT_EQ(bitsOf(parseStoredNumber("-0").value), bitsOf(-0.0f));
}

TEST(ParseCelsius, AddsTheOffsetInDoublePrecision) {
  // As the search form does: the decimal in double precision, plus 273, then rounded once.
  EXPECT_EQ(bitsOf(parseCelsius("56.05").value), bitsOf(static_cast<float>(56.05 + 273.0)));
  EXPECT_EQ(parseCelsius("-273").value, 0.0f);
  EXPECT_EQ(parseCelsius("0").value, 273.0f);
  EXPECT_EQ(parseCelsius("3.4028235e38").status, NumberStatus::ok);  // rounds to the largest float
  EXPECT_EQ(parseCelsius("4e38").status, NumberStatus::outOfRange);
  EXPECT_EQ(parseCelsius("1e400").status, NumberStatus::outOfRange);
  EXPECT_EQ(parseCelsius("hot").status, NumberStatus::notANumber);
}

TEST(ShortestText, ReadsBackAsTheSameBits) {
  std::mt19937 random(7);
  for (int k = 0; k < 200000; ++k) {
    float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    std::optional<std::string> text = shortestText(value);
    if (!std::isfinite(value)) {
      EXPECT_FALSE(text);
      continue;
    }
    ASSERT_TRUE(text);
    ParsedNumber back = parseStoredNumber(*text);
    ASSERT_EQ(back.status, NumberStatus::ok) << *text;
    ASSERT_EQ(bitsOf(back.value), bitsOf(value)) << *text;
  }
  EXPECT_EQ(shortestText(0.7845f), "0.7845");
  EXPECT_EQ(shortestText(7290.0f), "7290");
}

void expectCelsiusRoundTrip(float stored) {
  std::optional<std::string> text = celsiusText(stored);
  ASSERT_TRUE(text) << "stored " << stored << " bits " << bitsOf(stored);
  ParsedNumber back = parseCelsius(*text);
  ASSERT_EQ(back.status, NumberStatus::ok) << *text;
  ASSERT_EQ(bitsOf(back.value), bitsOf(stored)) << *text << " for stored bits " << bitsOf(stored);
}

TEST(CelsiusText, EveryTemperatureOfATableRoundTrips) {
  // A stride through every float from 0.5 K to 100000 K, and every float near 273 K, where
  // the Celsius value is near 0 and the shortest decimal of it the least likely to hold.
  for (uint32_t bits = bitsOf(0.5f); bits <= bitsOf(100000.0f); bits += 401) {
    expectCelsiusRoundTrip(std::bit_cast<float>(bits));
  }
  for (uint32_t bits = bitsOf(273.0f) - 50000; bits <= bitsOf(273.0f) + 50000; ++bits) {
    expectCelsiusRoundTrip(std::bit_cast<float>(bits));
  }
  for (float stored : {0.0f, 1e30f, -5000.0f, std::numeric_limits<float>::max()}) expectCelsiusRoundTrip(stored);
}

TEST(CelsiusText, TypedTemperaturesComeBackNoLonger) {
  // Every temperature with two decimals from -200 to 400 degrees: what export writes is
  // never longer than what was typed.
  for (int hundredths = -20000; hundredths <= 40000; ++hundredths) {
    char typed[32];
    std::snprintf(typed, sizeof typed, "%.2f", hundredths / 100.0);
    float stored = parseCelsius(typed).value;
    std::optional<std::string> text = celsiusText(stored);
    ASSERT_TRUE(text) << typed;
    EXPECT_LE(text->size(), std::string(typed).size()) << typed << " came back as " << *text;
    EXPECT_EQ(bitsOf(parseCelsius(*text).value), bitsOf(stored)) << typed;
  }
  EXPECT_EQ(celsiusText(parseCelsius("56.05").value), "56.05");
  EXPECT_EQ(celsiusText(parseCelsius("100").value), "100");
  EXPECT_EQ(celsiusText(0.0f), "-273");
}

// The text comes from the value's 17 digits, not from printing it at each precision:
// the same text for every kind of value, ties at a precision (0.25 at one digit) above all.
TEST(CelsiusText, IsTheTextPrintingAtEachPrecisionFinds) {
  std::vector<float> values = {0.0f, 273.0f, 273.25f, 273.5f, 272.75f, 273.125f, 274.5f, 1e30f, -1e30f, 3e38f,
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), -273.0f};
  std::mt19937 random(11);
  for (int k = 0; k < 200000; ++k) values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
  for (int k = 0; k < 200000; ++k) {  // temperatures of a table, and their neighbours
    const float typed = static_cast<float>(std::uniform_real_distribution<double>(0, 6000)(random));
    values.push_back(std::nextafter(typed, 0.0f));
    values.push_back(typed);
  }
  for (uint32_t bits = bitsOf(273.0f) - 2000; bits <= bitsOf(273.0f) + 2000; ++bits) values.push_back(std::bit_cast<float>(bits));
  for (int eighths = -3000; eighths <= 3000; ++eighths) values.push_back(273.0f + static_cast<float>(eighths) / 8);
  for (float stored : values) {
    ASSERT_EQ(celsiusText(stored), testsupport::celsiusTextByPrinting(stored)) << "stored bits " << bitsOf(stored);
  }
}

TEST(CelsiusText, NothingForValuesNoCelsiusTextReaches) {
  for (float stored : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -0.0f, 1e-30f}) {
    EXPECT_FALSE(celsiusText(stored)) << stored;
  }
}

}  // namespace
}  // namespace tools
