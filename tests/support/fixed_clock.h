#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace veradozi::testing {

class FixedClock final : public Clock {
 public:
  FixedClock(std::uint16_t y = 2024, std::uint16_t m = 3, std::uint16_t d = 7) : year(y), month(m), day(d) {}

  void currentDate(std::uint16_t& y, std::uint16_t& m, std::uint16_t& d, std::uint16_t& dow) override {
    y = year;
    m = month;
    d = day;
    dow = 0;
    ++asked;
  }

  std::uint16_t year, month, day;
  int asked = 0;
};

}  // namespace veradozi::testing
