/*
 * A clock that stands still: it gives the date held in its public fields, which a test may change,
 * counts the requests, and logs pauses instead of waiting.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace veradozi::testing {

class FixedClock final : public Clock {
 public:
  FixedClock(std::uint16_t y = 2024, std::uint16_t m = 3, std::uint16_t d = 7) : year(y), month(m), day(d) {}

  Date currentDate() override {
    ++asked;
    return Date{year, month, day};
  }

  // Takes no time; the lengths asked for are kept.
  void pause(std::chrono::milliseconds length) override { pauses.push_back(length); }

  std::uint16_t year, month, day;
  int asked = 0;
  std::vector<std::chrono::milliseconds> pauses;
};

}  // namespace veradozi::testing
