/*
 * Checks the text of a runtime error report and the location in it. Location::of turns a source
 * location into a number for the file and its line, formatReport prints both in hex after the
 * decimal code, and stopWithReport throws the finished report in a StopProgram.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <regex>

#include "other_place.h"

namespace veradozi {
namespace {

TEST(FailureReport, HasThreeDigitCodeAndHexLocation) {
  EXPECT_EQ(formatReport(2, Location{0x1A2B, 0x40}), "Runtime error 002 at 1A2B:0040.\r\n");
  EXPECT_EQ(formatReport(101, Location{0, 0}), "Runtime error 101 at 0000:0000.\r\n");
  EXPECT_EQ(formatReport(150, Location{0xFFFF, 0xFFFF}), "Runtime error 150 at FFFF:FFFF.\r\n");
}

TEST(FailureReport, LocationNamesFileAndLine) {
  auto here = std::source_location::current();
  Location location = Location::of(here);
  EXPECT_EQ(location.line, here.line());
  // The same file gives the same number; another file gives another.
  EXPECT_EQ(Location::of(std::source_location::current()).unit, location.unit);
  const std::source_location there = testing::placeInAnotherFile();
  const Location elsewhere = Location::of(there);
  EXPECT_NE(elsewhere.unit, location.unit);
  EXPECT_EQ(elsewhere.line, there.line());
  // The file part shows up in the report as the group before the colon.
  char unit[8];
  // "Runtime error 005 at " is 21 characters long, so the file part and its colon are the five
  // characters from offset 21.
  std::snprintf(unit, sizeof unit, "%04X:", static_cast<unsigned>(elsewhere.unit));
  EXPECT_EQ(formatReport(5, elsewhere).substr(21, 5), unit);
}

TEST(StopWithReport, EndsWithTheCodeAndTheReportForTheCallersLine) {
  // Counts on the stopWithReport call standing exactly two lines below; a line put between them
  // makes the expected number wrong.
  int line = __LINE__ + 2;
  try {
    stopWithReport(3, Location::of(std::source_location::current()));
    FAIL() << "no stop";
  } catch (const StopProgram& stop) {
    EXPECT_EQ(stop.exitCode, 3);
    EXPECT_EQ(stop.signal, 0);
    char expected[8];
    // The full stop ties the match to the line part, as a colon follows the file part.
    std::snprintf(expected, sizeof expected, "%04X.", line);
    EXPECT_TRUE(std::regex_match(stop.report, std::regex("Runtime error 003 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << stop.report;
    EXPECT_NE(stop.report.find(expected), std::string::npos) << stop.report;
  }
}

}  // namespace
}  // namespace veradozi
