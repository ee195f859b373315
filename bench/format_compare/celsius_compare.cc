// Hand-run check of the Celsius texts that CSV writes, on every one of the 2^32 float bit
// patterns (or, with a count, on that many random ones): celsiusText, which works from a
// value's 17 digits, against printing the value at each precision and reading it back.
// Prints the count and the first differences; exits 1 when there is any.
//   celsius_compare [-j THREADS] [random-count]

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/celsius_by_printing.h"
#include "tools/number_text.h"

namespace {

std::mutex printing;
std::atomic<uint64_t> differences{0};

void compare(uint32_t bits) {
  const float stored = std::bit_cast<float>(bits);
  const std::optional<std::string> fast = tools::celsiusText(stored);
  const std::optional<std::string> plain = testsupport::celsiusTextByPrinting(stored);
  if (fast == plain) return;
  if (differences++ < 20) {
    std::lock_guard<std::mutex> lock(printing);
    std::printf("bits %08x: %s against %s\n", bits, fast.value_or("(none)").c_str(), plain.value_or("(none)").c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  uint64_t randomCount = 0;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "-j") == 0 && k + 1 < argc) {
      threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++k])));
    } else {
      randomCount = std::strtoull(argv[k], nullptr, 10);
    }
  }
  const uint64_t total = randomCount ? randomCount : uint64_t{1} << 32;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([=] {
      std::mt19937 random(t + 1);
      for (uint64_t n = t; n < total; n += threads) compare(randomCount ? static_cast<uint32_t>(random()) : static_cast<uint32_t>(n));
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::printf("%llu values, %llu differences\n", static_cast<unsigned long long>(total),
              static_cast<unsigned long long>(differences.load()));
  return differences ? 1 : 0;
}
