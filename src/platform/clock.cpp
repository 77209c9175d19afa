#include "platform/clock.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <source_location>

#include "platform/failure.h"
#include "platform/key.h"

namespace veradozi {

Date SystemClock::currentDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
              static_cast<std::uint16_t>(local.tm_mday)};
}

void SystemClock::pause(std::chrono::milliseconds length) {
  // Until a fixed moment, so a wake-up that is no end adds no time.
  const auto until = std::chrono::steady_clock::now() + length;
  const std::array<int, 2> wakes = ends_ != nullptr ? ends_->wakeDescriptors() : std::array<int, 2>{-1, -1};
  std::array<pollfd, 2> waits{};
  for (std::size_t i = 0; i < wakes.size(); ++i) waits[i] = pollfd{wakes[i], POLLIN, 0};
  for (;;) {
    if (ends_ != nullptr) {
      if (std::optional<Key> end = ends_->pendingEnd()) {
        stopForEnd(*end, Location::of(std::source_location::current()));
      }
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // A descriptor of -1 is left out of the wait by the system.
    (void)poll(waits.data(), waits.size(), static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
  }
}

}  // namespace veradozi
