#include "platform/clock.h"

#include <ctime>

namespace veradozi {

void SystemClock::currentDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                              std::uint16_t& dayOfWeek) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = static_cast<std::uint16_t>(local.tm_year + 1900);
  month = static_cast<std::uint16_t>(local.tm_mon + 1);
  day = static_cast<std::uint16_t>(local.tm_mday);
  dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
}

}  // namespace veradozi
