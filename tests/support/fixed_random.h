// Random numbers for tests: a fixed sequence, and a log of every draw.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/random.h"

namespace veradozi::testing {

class FixedRandom final : public RandomSource {
 public:
  // Gives value(i, n) for the i-th draw (from 0) with bound n.
  using Rule = std::function<std::uint16_t(std::size_t i, std::uint16_t n)>;

  FixedRandom() : FixedRandom([](std::size_t, std::uint16_t) -> std::uint16_t { return 0; }) {}
  explicit FixedRandom(Rule rule) : rule_(std::move(rule)) {}
  // Gives the values in order; a draw past the end is a test error.
  explicit FixedRandom(std::vector<std::uint16_t> values)
      : rule_([values = std::move(values)](std::size_t i, std::uint16_t) -> std::uint16_t {
          if (i >= values.size()) throw std::logic_error("random sequence exhausted");
          return values[i];
        }) {}

  void seedRandom() override { ++seeds; }

  std::uint16_t randomBelow(std::uint16_t n) override {
    std::uint16_t value = n == 0 ? 0 : rule_(bounds.size(), n);
    if (n != 0 && value >= n) {
      throw std::logic_error("draw " + std::to_string(value) + " is not below " + std::to_string(n));
    }
    bounds.push_back(n);
    return value;
  }

  int seeds = 0;
  // The bound of every draw, in order.
  std::vector<std::uint16_t> bounds;

 private:
  Rule rule_;
};

}  // namespace veradozi::testing
