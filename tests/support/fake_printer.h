// A printer for tests: keeps every job it is given and answers as told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace veradozi::testing {

class FakePrinter final : public Printer {
 public:
  PrintResult printJob(std::string_view job) override {
    jobs.emplace_back(job);
    return answer;
  }

  std::vector<std::string> jobs;  // oldest first
  PrintResult answer;             // printed, unless a test says otherwise
};

}  // namespace veradozi::testing
