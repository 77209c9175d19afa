#include "files/load_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "files/file_fixtures.h"
#include "files/save_form.h"
#include "form/dialogue.h"
#include "platform/file_system.h"
#include "support/screen_text.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::expectScreen;
using testing::kKnownFormFile;
using testing::knownForm;
using testing::Place;
using testing::screenWith;
using testing::TempDirectory;
using testing::TestPlatform;

const std::string kPrompt = "   Load file from:         (enter file without extension)";

std::string nameNumber(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "f%02d.pin", n);
  return name;
}

// The load dialogue as it waits for the name, drawn over a screen whose rows
// 1 to 25 are all marks, with `names` at the places given.
std::vector<std::string> dialogueWith(const std::vector<Place>& names) {
  std::vector<Place> places;
  for (int row = 1; row <= 25; ++row) places.push_back({1, row, std::string(80, '#')});
  places.push_back({1, 13, std::string(72, ' ')});
  places.push_back({1, 14, padded("         Files:", 72)});
  places.push_back({1, 15, std::string(72, ' ')});
  places.push_back({1, 16, std::string(72, ' ')});
  for (int row = 17; row <= 22; ++row) places.push_back({1, row, std::string(61, ' ')});
  places.insert(places.end(), names.begin(), names.end());
  places.push_back({1, 22, padded(kPrompt, 67)});
  return screenWith(places);
}

// Marks every cell but the last, whose writing would scroll the screen.
void markScreen(TestPlatform& t) {
  for (int row = 1; row <= 25; ++row) {
    t.console.moveCursor(1, row);
    t.console.writeText(std::string(row == 25 ? 79 : 80, '#'));
  }
}

struct ListingCase {
  int files;
  std::vector<Place> names;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.files << " files"; }

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, PutsThreeNamesBesideTheHeadingThenFourARow) {
  const ListingCase& c = GetParam();
  TestPlatform t;
  for (int n = 1; n <= c.files; ++n) t.files.listing.push_back(nameNumber(n));
  t.files.files["f01.pin"] = kKnownFormFile;
  markScreen(t);
  t.terminal.line("f01");
  loadForm(t.state, t.platform);

  const Screen& asking = t.terminal.shown.front();
  std::vector<std::string> expected = dialogueWith(c.names);
  expected[24].back() = ' ';  // never marked
  expectScreen(asking, expected);
  EXPECT_EQ(asking.column(), 20);
  EXPECT_EQ(asking.row(), 22);
}

// Rows 14 to 21 hold 31 names; the 32nd to 35th are under the prompt on row
// 22, and the 36th to 40th follow on rows 23 and 24.
std::vector<Place> fortyNames() {
  std::vector<Place> places{{25, 14, "f01.pin"}, {40, 14, "f02.pin"}, {55, 14, "f03.pin"}};
  int n = 4;
  for (int row = 15; n <= 40; ++row) {
    for (int column : {10, 25, 40, 55}) {
      if (n <= 40) places.push_back({column, row, nameNumber(n++)});
    }
  }
  return places;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Listing,
    ::testing::Values(ListingCase{0, {}}, ListingCase{1, {{25, 14, "f01.pin"}}},
                      ListingCase{3, {{25, 14, "f01.pin"}, {40, 14, "f02.pin"}, {55, 14, "f03.pin"}}},
                      ListingCase{4,
                                  {{25, 14, "f01.pin"}, {40, 14, "f02.pin"}, {55, 14, "f03.pin"}, {10, 15, "f04.pin"}}},
                      ListingCase{8,
                                  {{25, 14, "f01.pin"},
                                   {40, 14, "f02.pin"},
                                   {55, 14, "f03.pin"},
                                   {10, 15, "f04.pin"},
                                   {25, 15, "f05.pin"},
                                   {40, 15, "f06.pin"},
                                   {55, 15, "f07.pin"},
                                   {10, 16, "f08.pin"}}},
                      ListingCase{40, fortyNames()}),
    [](const ::testing::TestParamInfo<ListingCase>& param) { return std::to_string(param.param.files) + "Files"; });

TEST(Load, ListingPastTheBottomScrollsAndThePromptStillComes) {
  TestPlatform t;
  for (int n = 1; n <= 58; ++n) t.files.listing.push_back(nameNumber(n));
  t.files.files["f58.pin"] = kKnownFormFile;
  t.terminal.line("f58");
  loadForm(t.state, t.platform);
  const Screen& asking = t.terminal.shown.front();
  // Names 44 to 47 fill row 25; from the 48th on, the names follow one
  // another from column 1 of the bottom row, and every fourth ends the
  // console line there, which scrolls the screen up by one.
  EXPECT_EQ(asking.scrollCount(), 3u);
  EXPECT_EQ(asking.rowText(22).substr(0, 67), padded(kPrompt, 67));
  EXPECT_EQ(asking.rowText(24), padded("f52.pinf53.pinf54.pinf55.pin", 80));
  EXPECT_EQ(asking.rowText(25), padded("f56.pinf57.pinf58.pin", 80));
  EXPECT_EQ(t.state.form, knownForm());
  EXPECT_EQ(t.screen(), Screen());
}

TEST(Load, LongNameIsCutBeforeItsNeighbour) {
  TestPlatform t;
  t.files.listing = {"a-very-long-form-file-name.pin", "b.pin", "c23456789012.pin", "d2345678901234.pin"};
  t.files.files["b.pin"] = kKnownFormFile;
  t.terminal.line("b");
  loadForm(t.state, t.platform);
  const Screen& asking = t.terminal.shown.front();
  EXPECT_EQ(asking.rowText(14).substr(24, 56),
            padded("a-very-long-f~", 15) + padded("b.pin", 15) + padded("c23456789012.~", 15) + "           ");
  EXPECT_EQ(asking.rowText(15).substr(9, 15), "d234567890123~ ");
}

TEST(Load, ReplacesTheFormAndClearsTheScreen) {
  TestPlatform t;
  t.state.CharSet = "abc";
  t.state.SetName = "a..c";
  t.state.CodeWord = "JACKPOT";
  t.files.files["bank.pin"] = kKnownFormFile;
  t.terminal.line("bank");
  loadForm(t.state, t.platform);
  EXPECT_EQ(t.files.read, std::vector<std::string>{"bank.pin"});
  EXPECT_EQ(t.state.form, knownForm());
  EXPECT_EQ(t.state.FileName, "bank");
  EXPECT_EQ(t.state.PinName, "bank.pin");
  EXPECT_EQ(t.state.CharSet, "abc");
  EXPECT_EQ(t.state.SetName, "a..c");
  EXPECT_EQ(t.state.CodeWord, "JACKPOT");
  EXPECT_EQ(t.screen(), Screen());
  EXPECT_TRUE(t.terminal.scriptDone());
}

TEST(Load, NameWithAFullStopIsOpenedAsTyped) {
  TestPlatform t;
  t.files.files["old.frm"] = kKnownFormFile;
  t.terminal.line("old.frm");
  loadForm(t.state, t.platform);
  EXPECT_EQ(t.files.read, std::vector<std::string>{"old.frm"});
  EXPECT_EQ(t.state.form, knownForm());
}

TEST(Load, FileThatCannotBeReadLeavesTheFormAsItWas) {
  struct Case {
    std::string typed;
    const char* message;
  };
  TempDirectory dir;
  std::filesystem::create_directory(dir.path() / "forms.pin");
  // A pipe and devices would give endless or no bytes, or hang the load.
  ASSERT_EQ(::mkfifo((dir / "pipe.pin").c_str(), 0600), 0);
  PosixFileSystem files(dir.path().string());
  for (const Case& c :
       std::vector<Case>{{"nosuch", "Cannot load nosuch.pin: No such file or directory (error 2)"},
                         {"nodir/bank", "Cannot load nodir/bank.pin: No such file or directory (error 3)"},
                         {"forms", "Cannot load forms.pin: Is a directory (error 21)"},
                         {"pipe", "Cannot load pipe.pin: Not an ordinary file (error 5)"},
                         {"/dev/./zero", "Cannot load /dev/./zero: Not an ordinary file (error 5)"},
                         {"/dev/./null", "Cannot load /dev/./null: Not an ordinary file (error 5)"}}) {
    TestPlatform t(files);
    t.state.form = knownForm();
    t.terminal.line(c.typed).type(" ");
    loadForm(t.state, t.platform);
    std::string shown = t.terminal.shown.back().rowText(18).substr(3);
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.message);
    EXPECT_TRUE(t.terminal.scriptDone()) << c.typed;  // one key was waited for
    EXPECT_EQ(t.state.form, knownForm()) << c.typed;
    EXPECT_EQ(t.screen(), Screen()) << c.typed;
  }
}

TEST(Load, EscapeAtThePromptReadsNothingAndPutsTheScreenBack) {
  TestPlatform t;
  t.state.FileName = "earlier";
  t.state.PinName = "earlier.pin";
  t.files.listing = {"bank.pin", "old.pin", "car.pin", "box.pin"};
  t.files.files["bank.pin"] = kKnownFormFile;
  markScreen(t);
  const Screen before = t.screen();
  const Form form = t.state.form;
  t.terminal.type("bank").press(Key::Kind::kEscape);
  loadForm(t.state, t.platform);
  EXPECT_TRUE(t.files.read.empty());
  EXPECT_EQ(t.state.form, form);
  // Not cleared: the listing and the prompt go, and the screen is as it was.
  EXPECT_EQ(t.screen(), before);
  EXPECT_EQ(t.state.FileName, "earlier");
  EXPECT_EQ(t.state.PinName, "earlier.pin");
  EXPECT_TRUE(t.terminal.scriptDone());
}

// Names from other systems: a form file kept in capitals opens by its name
// in any case, and a UTF-8 name is listed in the screen's own characters,
// which typed again open it.
TEST(Load, NamesAsTheListingShowsThemOpen) {
  struct Case {
    const char* onDisk;
    const char* listed;
    const char* typed;
  };
  for (const Case& c : std::vector<Case>{{"UP.PIN", "UP.PIN", "UP"},
                                         {"UP.PIN", "UP.PIN", "up.pin"},
                                         {"na\xc3\xafve.pin", "na\x8bve.pin", "na\x8bve"}}) {
    TempDirectory dir;
    dir.write(c.onDisk, kKnownFormFile);
    PosixFileSystem files(dir.path().string());
    TestPlatform t(files);
    t.terminal.line(c.typed);
    loadForm(t.state, t.platform);
    EXPECT_EQ(t.terminal.shown.front().rowText(14).substr(24, std::string(c.listed).size()), c.listed) << c.typed;
    EXPECT_EQ(t.state.form, knownForm()) << c.typed;
    EXPECT_TRUE(t.terminal.scriptDone()) << c.typed;  // no message waited for a key
  }
}

// A form file that says which file it is: label 0 is "id" and its number.
std::string formFileNumbered(std::size_t n) {
  char label[8];
  std::snprintf(label, sizeof label, "id%04zu", n);
  return std::string(26, 'c') + label + "\r\n";
}

// Forty names of every kind the disk may hold: short ones, names of 15, 30
// and 60 characters that the listing cuts, characters code page 437 lacks
// or no key types, control characters, bytes that are not UTF-8, capitals
// and a literal "?".
std::vector<std::string> fortyDiskNames() {
  std::vector<std::string> names{
      "bank.pin",
      "abcdefghijk.pin",                                // 15 characters
      "abcdefghijkl.pin",                               // 16, cut alike with none
      "thirty-characters-in-all-1.pin",                 // 30
      std::string(56, 's') + ".pin",                    // 60
      "snow\xe2\x98\x83.pin",                           // a snowman: "snow?.pin"
      "caf\xc3\xa9-\xe2\x98\x83-and-more-than-14.pin",  // long, with both kinds
      "bell\x07\x1b[2J.pin",                            // control characters
      "old\xe9.pin",                                    // Latin-1, not UTF-8
      "\xff\xfe.pin",                                   // two bytes no UTF-8 has
      "na\xc3\xafve.pin",                               // naïve, which code page 437 has
      "UP.PIN",
      "what?.pin",  // a real question mark
      "\xe2\x88\x9a"
      "2.pin",  // a square root sign
      "tab\there.pin",
      "smile\xe2\x98\xba.pin",  // the glyph of byte 1, which no key types
      "space in name.pin",
  };
  for (int n = 0; names.size() < 40; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, n % 2 == 0 ? "f%02d.pin" : "%02d-long-enough-to-be-cut.pin", n);
    names.emplace_back(name);
  }
  return names;
}

// Every name the listing shows, typed as it shows it, opens its own file.
TEST(Load, EveryNameTypedAsListedOpensItsFile) {
  TempDirectory dir;
  const std::vector<std::string> disk = fortyDiskNames();
  ASSERT_EQ(disk.size(), 40u);
  for (std::size_t n = 0; n < disk.size(); ++n) dir.write(disk[n], formFileNumbered(n));
  PosixFileSystem files(dir.path().string());
  const std::vector<std::string> listing = files.findFiles(".pin");
  ASSERT_EQ(listing.size(), 40u);

  std::set<std::string> opened;
  for (std::size_t slot = 0; slot < listing.size(); ++slot) {
    const std::string typed = listedName(listing[slot]);
    SCOPED_TRACE("typed \"" + typed + "\"");
    TestPlatform t(files);
    t.terminal.line(typed);
    try {
      loadForm(t.state, t.platform);
    } catch (const std::exception&) {  // a message waits for a key the script does not hold
      ADD_FAILURE() << t.terminal.shown.back().rowText(18);
      continue;
    }
    // What is typed is what the listing shows in that slot, where the
    // prompt does not cover it.
    const Screen& asking = t.terminal.shown.front();
    const int row = slot < 3 ? 14 : 15 + static_cast<int>(slot - 3) / 4;
    const int column = slot < 3 ? 25 + 15 * static_cast<int>(slot) : 10 + 15 * static_cast<int>((slot - 3) % 4);
    if (row < 22) {
      EXPECT_EQ(asking.rowText(row).substr(static_cast<std::size_t>(column - 1), typed.size()), typed);
    }
    EXPECT_TRUE(t.terminal.scriptDone());  // no message waited for a key
    const std::string label = t.state.form.label(0);
    ASSERT_EQ(label.substr(0, 2), "id");
    opened.insert(label);
  }
  EXPECT_EQ(opened.size(), 40u) << "two listed names opened the same file";
}

// Where two files are listed alike, cut alike or shown with "?" alike, the
// name is ambiguous and opens neither; a file that has exactly the typed
// name still opens.
TEST(Load, NameListedForTwoFilesIsAmbiguous) {
  TempDirectory dir;
  const std::vector<std::string> disk{"a-very-long-form-file.pin", "a-very-long-f2.pin", "snow\xe2\x98\x83.pin",
                                      "snow\xe2\x98\x85.pin",      "q\xe2\x98\x83.pin",  "q?.pin"};
  for (std::size_t n = 0; n < disk.size(); ++n) dir.write(disk[n], formFileNumbered(n));
  PosixFileSystem files(dir.path().string());
  struct Case {
    const char* typed;
    const char* message;     // nothing when the file opens
    const char* label = "";  // of the file opened
  };
  for (const Case& c :
       std::vector<Case>{{"a-very-long-f~", "Cannot load a-very-long-f~.pin: Ambiguous file name (error 2)"},
                         {"snow?", "Cannot load snow?.pin: Ambiguous file name (error 2)"},
                         {"a-very-long-f2", nullptr, "id0001"},
                         {"q?", nullptr, "id0005"}}) {
    TestPlatform t(files);
    t.state.form = knownForm();
    t.terminal.line(c.typed);
    if (c.message) t.terminal.type(" ");
    loadForm(t.state, t.platform);
    EXPECT_TRUE(t.terminal.scriptDone()) << c.typed;
    if (c.message) {
      std::string shown = t.terminal.shown.back().rowText(18).substr(3);
      EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.message);
      EXPECT_EQ(t.state.form, knownForm()) << c.typed;
    } else {
      EXPECT_EQ(t.state.form.label(0), c.label) << c.typed;
    }
  }
}

// In a locale whose character set lacks a character, the terminal shows it
// as "?"; typed so, the name opens its file, cut or not. In a UTF-8 locale
// the character itself is shown, and a "?" stands only for itself.
TEST(Load, NameTypedWithAQuestionMarkWhereTheTerminalShowsOneOpens) {
  struct Case {
    const char* locale;
    const char* typed;
    const char* message;     // nothing when the file opens
    const char* label = "";  // of the file opened
  };
  const std::vector<Case> cases{
      {"C", "na?ve", nullptr, "id0000"},
      {"C", "na\x8bve", nullptr, "id0000"},
      {"C", "long-na?ve-na~", nullptr, "id0003"},
      {"C", "caf?", "Cannot load caf?.pin: Ambiguous file name (error 2)"},
      {"C.UTF-8", "na?ve", "Cannot load na?ve.pin: No such file or directory (error 2)"},
      {"C.UTF-8", "caf?", "Cannot load caf?.pin: No such file or directory (error 2)"},
      {"C.UTF-8", "caf\x82", nullptr, "id0001"},
  };
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ", typed \"" + c.typed + "\"");
    if (std::setlocale(LC_CTYPE, c.locale) == nullptr) {
      ADD_FAILURE() << "no locale " << c.locale;
      continue;
    }
    TestPlatform t;
    t.files.listing = {"na\x8bve.pin", "caf\x82.pin", "caf\x85.pin", "long-na\x8bve-name.pin"};
    for (std::size_t n = 0; n < t.files.listing.size(); ++n) t.files.files[t.files.listing[n]] = formFileNumbered(n);
    t.state.form = knownForm();
    t.terminal.line(c.typed);
    if (c.message) t.terminal.type(" ");
    try {
      loadForm(t.state, t.platform);
    } catch (const std::exception&) {  // a message waits for a key the script does not hold
      ADD_FAILURE() << t.terminal.shown.back().rowText(18);
      continue;
    }
    EXPECT_TRUE(t.terminal.scriptDone());
    if (c.message) {
      std::string shown = t.terminal.shown.back().rowText(18).substr(3);
      EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.message);
      EXPECT_EQ(t.state.form, knownForm());
    } else {
      EXPECT_EQ(t.state.form.label(0), c.label);
    }
  }
  std::setlocale(LC_CTYPE, before.c_str());
}

TEST(SaveThenLoad, GivesBackEveryCellAndLabel) {
  TempDirectory dir;
  PosixFileSystem files(dir.path().string());
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      form.cell(line, column) = static_cast<char>(128 + (line * kFormColumns + column) % 128);
    }
    form.label(line) = std::string{'p', static_cast<char>(200 + line), ' ', ' ', ' ', ' '};
  }
  form.label(4) = "      ";
  form.cell(2, 5) = '\r';
  form.cell(2, 6) = '\n';
  form.cell(7, 26) = '\x1a';

  TestPlatform saving(files);
  saving.state.form = form;
  saving.terminal.line("bank");
  saveForm(saving.state, saving.platform);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank.pin", "bank.txt"}));

  TestPlatform loading(files);
  loading.terminal.line("bank");
  loadForm(loading.state, loading.platform);
  EXPECT_EQ(loading.state.form, form);
  EXPECT_EQ(loading.terminal.shown.front().rowText(14).substr(24, 8), "bank.pin");
}

}  // namespace
}  // namespace veradozi
