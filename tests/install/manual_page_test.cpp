// The figures of the manual page are checked against their definition: the
// number of code words of n letters is the number of ordered choices of n
// distinct letters of 26, 26!/(26-n)!, and its bits are log2 of that.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

__extension__ typedef unsigned __int128 Count;

Count orderedChoices(int letters) {
  Count count = 1;
  for (int i = 0; i < letters; ++i) count *= static_cast<Count>(26 - i);
  return count;
}

std::string grouped(Count value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

struct Row {
  std::string count;
  std::string bits;
};

// The rows of the manual page's table: letters, code words, bits.
std::map<int, Row> tableRows() {
  std::ifstream page(VERADOZI_MANUAL_PAGE);
  std::map<int, Row> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(page, line)) {
    if (line == ".TS") inTable = true;
    if (line == ".TE") inTable = false;
    if (!inTable || line.empty() || line[0] < '0' || line[0] > '9') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() != 3) continue;
    rows[std::stoi(fields[0])] = Row{fields[1], fields[2]};
  }
  return rows;
}

TEST(ManualPage, CodeWordCountsAreExactForEveryLength) {
  const std::map<int, Row> rows = tableRows();
  ASSERT_EQ(rows.size(), 23u) << "one row for each length 4 to 26 in " << VERADOZI_MANUAL_PAGE;
  for (int letters = 4; letters <= 26; ++letters) {
    ASSERT_TRUE(rows.contains(letters)) << letters;
    const Row& row = rows.at(letters);
    EXPECT_EQ(row.count, grouped(orderedChoices(letters))) << letters << " letters";
    char bits[16];
    const long double exact = static_cast<long double>(orderedChoices(letters));
    std::snprintf(bits, sizeof bits, "%.1f", static_cast<double>(std::log2(exact)));
    EXPECT_EQ(row.bits, bits) << letters << " letters";
  }
}

TEST(ManualPage, GroupingOfLargeNumbers) {
  EXPECT_EQ(grouped(0), "0");
  EXPECT_EQ(grouped(358800), "358,800");
  EXPECT_EQ(grouped(1000), "1,000");
  EXPECT_EQ(grouped(999), "999");
}

}  // namespace
