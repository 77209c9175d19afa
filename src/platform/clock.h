// Today's date from the system clock, in local time.
#pragma once

#include <cstdint>

namespace veradozi {

struct Date {
  std::uint16_t year = 0;       // in full: 2024, not 24
  std::uint16_t month = 0;      // 1 to 12
  std::uint16_t day = 0;        // 1 to 31
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date currentDate() = 0;
};

class SystemClock final : public Clock {
 public:
  Date currentDate() override;
};

}  // namespace veradozi
