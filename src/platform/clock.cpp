#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace veradozi {

Date SystemClock::currentDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
              static_cast<std::uint16_t>(local.tm_mday)};
}

void SystemClock::pause(std::chrono::milliseconds length) {
  // Until a fixed moment, so a signal that wakes the sleep adds no time.
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(length);
  until.tv_sec += static_cast<std::time_t>(whole.count());
  until.tv_nsec += static_cast<long>(std::chrono::nanoseconds(length - whole).count());
  if (until.tv_nsec >= 1'000'000'000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1'000'000'000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace veradozi
