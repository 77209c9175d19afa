// Today's date from the system clock, in local time.
#pragma once

#include <cstdint>

namespace veradozi {

class Clock {
 public:
  virtual ~Clock() = default;
  // Fills the full year (2024, not 24), month 1 to 12, day 1 to 31 and the
  // day of the week, 0 for Sunday.
  virtual void currentDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                           std::uint16_t& dayOfWeek) = 0;
};

class SystemClock final : public Clock {
 public:
  void currentDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                   std::uint16_t& dayOfWeek) override;
};

}  // namespace veradozi
