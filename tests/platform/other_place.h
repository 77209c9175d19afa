// A place in the program outside failure_test.cpp, for the failure report's
// location: its file part must differ from that of the test's own file.
#pragma once

#include <source_location>

namespace veradozi::testing {

inline std::source_location placeInAnotherFile() { return std::source_location::current(); }

}  // namespace veradozi::testing
