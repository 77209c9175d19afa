// The command table against the manual page: the keys of the form screen's
// list, in its order, and the words each entry begins with.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace veradozi {
namespace {

struct ManualEntry {
  std::string keys;  // "Ss", or every key of a range: "0123456789"
  std::string text;  // the entry's first line
};

// ".It Cm S No or Cm s" gives "Ss", ".It Cm 0 No to Cm 9" the ten digits.
std::string keysOf(const std::string& itemLine) {
  std::istringstream words(itemLine);
  std::string keys;
  bool range = false;
  for (std::string word; words >> word;) {
    if (word == "to") range = true;
    if (word != "Cm" || !(words >> word) || word.size() != 1) continue;
    if (range && !keys.empty()) {
      for (char key = static_cast<char>(keys.back() + 1); key <= word[0]; ++key) keys += key;
    } else {
      keys += word;
    }
    range = false;
  }
  return keys;
}

// The entries of the list under "Form screen".
std::vector<ManualEntry> formScreenKeys() {
  std::ifstream page(VERADOZI_MANUAL_PAGE);
  std::vector<ManualEntry> entries;
  bool inSection = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".Ss ")) inSection = line == ".Ss Form screen";
    if (!inSection) continue;
    if (line == ".El") break;
    if (line.starts_with(".It ")) {
      entries.push_back({keysOf(line), ""});
    } else if (!entries.empty() && entries.back().text.empty() && !line.starts_with(".")) {
      entries.back().text = line;
    }
  }
  return entries;
}

TEST(CommandTable, HoldsTheManualPagesKeysInItsOrder) {
  const std::vector<ManualEntry> manual = formScreenKeys();
  const auto table = commandTable();
  ASSERT_EQ(manual.size(), table.size()) << "entries under Form screen in " << VERADOZI_MANUAL_PAGE;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].keys, manual[i].keys) << "row " << i;
    EXPECT_TRUE(manual[i].text.starts_with(table[i].description))
        << "row " << i << ": \"" << table[i].description << "\" against \"" << manual[i].text << "\"";
  }
}

TEST(CommandTable, EveryKeySelectsItsOwnRowAndOnlyTheUpperCaseXEnds) {
  for (const Command& command : commandTable()) {
    for (char key : command.keys) EXPECT_EQ(commandFor(key), &command) << "key '" << key << "'";
  }
  ASSERT_NE(commandFor('X'), nullptr);
  EXPECT_EQ(commandFor('X')->run, nullptr);
  for (char key : std::string("x?\r\x1b ")) EXPECT_EQ(commandFor(key), nullptr) << "key " << int{key};
}

}  // namespace
}  // namespace veradozi
