/*
 * Tests newForm by controlling or sampling the random source it draws from, then reading back the
 * form and the pools left in the program state. The pool constants are checked first, since
 * labelNumber cuts its expected labels straight out of kLabelPool. Two tests script the draws to
 * pin their order, bounds and mapping, and the last runs the system source to check what must hold
 * for any draw.
 */
#include "form/new_form.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::FixedRandom;
using testing::TestPlatform;

// Labels count from 1 and are six characters wide, padding included: n = 34 starts at offset 198
// and ends the 204-character pool.
std::string labelNumber(int n) { return std::string(kLabelPool.substr(static_cast<std::size_t>(n - 1) * 6, 6)); }

TEST(Pools, HoldTheirCharactersInOrder) {
  // The decoy labels, numbered 1 to 34, each in its place.
  const std::vector<std::string> labels{
      "pin   ", "bank  ", "faxcod", "house ", "boxkey", "button", "plug  ", "pinbox", "driver",
      "key   ", "save  ", "lock1 ", "faxkey", "foggy ", "x-ray ", "box   ", "office", "boxes ",
      "check ", "fax   ", "car   ", "sport ", "keys  ", "pinlok", "lock2 ", "pin   ", "plate ",
      "button", "keyhol", "lock  ", "switch", "clock ", "disk  ", "box   ",
  };
  ASSERT_EQ(kLabelPool.size(), 204u);
  std::vector<std::string> pool;
  for (int n = 1; n <= 34; ++n) pool.push_back(labelNumber(n));
  EXPECT_EQ(pool, labels);
  ASSERT_EQ(kWideSet.size(), 148u);
  EXPECT_EQ(kWideSet.substr(0, 26), kWideSet.substr(52, 26));
  EXPECT_EQ(kWideSet.substr(78, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(kWideSet.substr(104), "0123456789+-.:;{}[]()*0123456789+-.:;{}[]()*");
}

TEST(NewForm, DrawsTheFirstLabelThenEachLineColumnByColumn) {
  TestPlatform t;
  // Draw 0 picks the labels; draw i > 0 is cell (i - 1) in reading order.
  t.random = FixedRandom([](std::size_t i, std::uint16_t) -> std::uint16_t {
    return i == 0 ? 143 : static_cast<std::uint16_t>((i * 7 + i / 26) % 10);
  });
  newForm(t.state, t.platform);

  // One label draw below 144 (24 starts times 6), then 260 cell draws below 10.
  std::vector<std::uint16_t> expectedBounds(261, 10);
  expectedBounds[0] = 144;
  EXPECT_EQ(t.random.bounds, expectedBounds);

  for (int line = 0; line < 10; ++line) {
    for (int column = 1; column <= 26; ++column) {
      std::size_t i = static_cast<std::size_t>(line * 26 + column);
      EXPECT_EQ(t.state.form.cell(line, column), static_cast<char>('0' + (i * 7 + i / 26) % 10))
          << "line " << line << " column " << column;
    }
    // 143 starts at label 24, so the lines carry labels 24 to 33.
    EXPECT_EQ(t.state.form.label(line), labelNumber(24 + line));
  }
  EXPECT_EQ(t.state.CharSet, "0123456789");
  EXPECT_EQ(t.state.LabelPool, kLabelPool);
  EXPECT_EQ(t.state.WideSet, kWideSet);
}

TEST(NewForm, FirstDrawPicksTheStartingLabelBySixes) {
  struct Case {
    std::uint16_t draw;
    int firstLabel;
  };
  // The label is draw / 6 + 1: 5 still gives label 1, 6 gives 2, and 138 and 143 both give 24.
  for (Case c : {Case{0, 1}, Case{5, 1}, Case{6, 2}, Case{71, 12}, Case{138, 24}, Case{143, 24}}) {
    TestPlatform t;
    t.random = FixedRandom([&](std::size_t i, std::uint16_t) -> std::uint16_t { return i == 0 ? c.draw : 0; });
    newForm(t.state, t.platform);
    EXPECT_EQ(t.state.form.label(0), labelNumber(c.firstLabel)) << "draw " << c.draw;
    EXPECT_EQ(t.state.form.label(9), labelNumber(c.firstLabel + 9)) << "draw " << c.draw;
  }
}

TEST(NewForm, WithTheSystemSourceGivesDigitsAndTenConsecutiveLabels) {
  SystemRandom random;
  TestPlatform t;
  Platform platform{t.console, random, t.clock, t.files, t.printer};
  std::set<int> starts;
  // With 24 equally likely starts, 1000 runs miss one with a chance far below one in a billion.
  for (int run = 0; run < 1000; ++run) {
    ProgramState state;
    newForm(state, platform);
    int start = 0;
    for (int n = 1; n <= 24; ++n) {
      if (state.form.label(0) == labelNumber(n) && state.form.label(1) == labelNumber(n + 1)) start = n;
    }
    ASSERT_NE(start, 0) << "first label " << state.form.label(0);
    starts.insert(start);
    std::set<std::string> distinct;
    for (int line = 0; line < 10; ++line) {
      ASSERT_EQ(state.form.label(line), labelNumber(start + line));
      distinct.insert(state.form.label(line));
      for (int column = 1; column <= 26; ++column) {
        char c = state.form.cell(line, column);
        ASSERT_TRUE(c >= '0' && c <= '9') << "cell " << static_cast<int>(c);
      }
    }
    // The pool repeats labels 1 and 26, 6 and 28, 16 and 34; at least 18 apart, no pair fits in
    // ten consecutive labels.
    EXPECT_EQ(distinct.size(), 10u) << "a new form shows two equal labels";
  }
  // All 24 starts turn up; a 25th cannot exist.
  EXPECT_EQ(starts.size(), 24u);
}

}  // namespace
}  // namespace veradozi
