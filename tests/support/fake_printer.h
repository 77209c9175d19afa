// A printer for tests: keeps every job it is given and answers as told.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace veradozi::testing {

class FakePrinter final : public Printer {
 public:
  std::optional<Refusal> printJob(std::string_view job) override {
    jobs.emplace_back(job);
    return answer;
  }

  std::vector<std::string> jobs;  // oldest first
  std::optional<Refusal> answer;  // printed, unless a test says otherwise
};

}  // namespace veradozi::testing
