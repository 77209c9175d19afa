// Today's date from the system clock, in local time, and a pause of a
// given length. The system clock's pause gives way to the ends its watch
// sees (the break key, a request to end, a terminal gone): the program
// ends at once, as at a key wait. Keys typed meanwhile are the watch's to
// keep, for the key reads after the pause.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/end_watch.h"

namespace veradozi {

struct Date {
  std::uint16_t year = 0;   // in full: 2024, not 24
  std::uint16_t month = 0;  // 1 to 12
  std::uint16_t day = 0;    // 1 to 31
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date currentDate() = 0;
  // Returns once `length` has passed; a signal that is no end does not cut
  // it short.
  virtual void pause(std::chrono::milliseconds length) = 0;
};

class SystemClock final : public Clock {
 public:
  Date currentDate() override;
  void pause(std::chrono::milliseconds length) override;
  // Where the pause looks for ends; without a watch it waits out its length.
  void watchForEnds(EndWatch& watch) { ends_ = &watch; }

 private:
  EndWatch* ends_ = nullptr;
};

}  // namespace veradozi
