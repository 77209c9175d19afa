// Today's date from the system clock, in local time, and a pause of a
// given length.
#pragma once

#include <chrono>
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
  // Returns once `length` has passed; a signal does not cut it short.
  virtual void pause(std::chrono::milliseconds length) = 0;
};

class SystemClock final : public Clock {
 public:
  Date currentDate() override;
  void pause(std::chrono::milliseconds length) override;
};

}  // namespace veradozi
