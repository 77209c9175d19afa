#include "files/save_form.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/file_fixtures.h"
#include "files/form_file.h"
#include "platform/file_system.h"
#include "support/screen_text.h"
#include "support/test_platform.h"

namespace veradozi {
namespace {

using testing::expectScreen;
using testing::kKnownFormFile;
using testing::knownForm;
using testing::screenWith;
using testing::TempDirectory;
using testing::TestPlatform;

// The message of a failed save, as it stands from column 4 of row 18.
std::string messageShown(const TestPlatform& t) {
  std::string row = t.terminal.shown.back().rowText(18).substr(3);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

const std::string kPrompt = "   Save file to:         (enter name without extension.)";

// Rows 13 to 22 covered with marks, so that what the dialogue blanks shows.
void markRows(TestPlatform& t) {
  for (int row = 13; row <= 22; ++row) {
    t.console.moveCursor(1, row);
    t.console.writeText(std::string(80, '#'));
  }
}

std::vector<testing::Place> markedRows() {
  std::vector<testing::Place> places;
  for (int row = 13; row <= 22; ++row) places.push_back({1, row, std::string(80, '#')});
  return places;
}

TEST(SaveForm, AsksForANameInTheDialogueAreaAndWritesBothFiles) {
  TestPlatform t;
  t.state.form = knownForm();
  markRows(t);
  t.terminal.line("bank");
  saveForm(t.state, t.platform);

  // The dialogue as it waits for the name.
  ASSERT_FALSE(t.terminal.shown.empty());
  const Screen& asking = t.terminal.shown.front();
  auto places = markedRows();
  for (int row = 17; row <= 22; ++row) places.push_back({1, row, std::string(61, ' ')});
  places.push_back({1, 18, kPrompt});
  expectScreen(asking, screenWith(places));
  EXPECT_EQ(asking.column(), 18);
  EXPECT_EQ(asking.row(), 18);

  EXPECT_EQ(t.files.replaced, (std::vector<std::string>{"bank.pin", "bank.txt"}));
  EXPECT_EQ(t.files.files["bank.pin"], kKnownFormFile);
  EXPECT_EQ(t.files.files["bank.txt"], textCopyText(knownForm(), "3/7/124"));
  EXPECT_EQ(t.clock.asked, 1);
  EXPECT_EQ(t.state.PinName, "bank.pin");
  EXPECT_EQ(t.state.FileName, "bank.txt");
  EXPECT_EQ(t.state.form, knownForm());
  EXPECT_TRUE(t.terminal.scriptDone());
}

TEST(SaveForm, NameWithAFullStopIsTheFormFileAndTheTextCopyIsXTxt) {
  TestPlatform t;
  t.state.form = knownForm();
  t.clock = testing::FixedClock(1999, 12, 31);
  t.terminal.line("bank.old");
  saveForm(t.state, t.platform);
  EXPECT_EQ(t.files.replaced, (std::vector<std::string>{"bank.old", "x.txt"}));
  EXPECT_EQ(t.files.files["bank.old"], kKnownFormFile);
  EXPECT_EQ(t.files.files["x.txt"].substr(t.files.files["x.txt"].size() - 10), "12/31/99\r\n");
}

TEST(SaveForm, RefusedFormFileIsReportedAndNoTextCopyIsBegun) {
  TestPlatform t;
  t.state.form = knownForm();
  t.files.refusals["bank.pin"] = describeSystemError(EACCES);
  t.terminal.line("bank").type(" ");
  saveForm(t.state, t.platform);

  EXPECT_EQ(t.files.replaced, std::vector<std::string>{"bank.pin"});
  EXPECT_EQ(t.clock.asked, 0);
  const Screen& message = t.terminal.shown.back();
  auto places = std::vector<testing::Place>{{4, 18, "Cannot save bank.pin: Permission denied (error 5)"}};
  expectScreen(message, screenWith(places));
  EXPECT_TRUE(t.terminal.scriptDone());  // one key was waited for
  EXPECT_EQ(t.state.form, knownForm());
}

TEST(SaveForm, RefusedTextCopyLeavesTheFormFileSaved) {
  TestPlatform t;
  t.state.form = knownForm();
  t.files.refusals["x.txt"] = describeSystemError(EROFS);
  t.terminal.line("forms/bank.v2").type(" ");
  saveForm(t.state, t.platform);
  EXPECT_EQ(t.files.files["forms/bank.v2"], kKnownFormFile);
  EXPECT_EQ(messageShown(t), "Cannot save x.txt: Read-only file system (error 5)");
  EXPECT_TRUE(t.terminal.scriptDone());
}

// The real file system, with a disk that fills after `room` bytes.
struct FillingDisk {
  std::size_t room;
  std::size_t used = 0;

  FileCalls calls() {
    FileCalls calls = FileCalls::system();
    auto write = calls.write;
    calls.write = [this, write](int fd, const void* data, std::size_t size) -> ssize_t {
      if (used >= room) {
        errno = ENOSPC;
        return -1;
      }
      const ssize_t placed = write(fd, data, std::min(size, room - used));
      if (placed > 0) used += static_cast<std::size_t>(placed);
      return placed;
    };
    return calls;
  }
};

TEST(SaveForm, DiskThatFillsLeavesEveryOldFileWhole) {
  struct Case {
    std::size_t room;
    const char* message;
    bool formFileReplaced;
  };
  for (const Case& c : std::vector<Case>{
           {100, "Cannot save bank.pin: No space left on device (error 101)", false},
           {340 + 500, "Cannot save bank.txt: No space left on device (error 101)", true},
       }) {
    TempDirectory dir;
    dir.write("bank.pin", "old form file\r\n");
    dir.write("bank.txt", "old text copy\r\n");
    FillingDisk disk{c.room};
    PosixFileSystem files(dir.path().string(), disk.calls());
    TestPlatform t;
    t.platform.files = &files;
    t.state.form = knownForm();
    t.terminal.line("bank").type(" ");
    saveForm(t.state, t.platform);

    EXPECT_EQ(messageShown(t), c.message);
    EXPECT_EQ(dir.read("bank.pin"), c.formFileReplaced ? kKnownFormFile : "old form file\r\n") << c.room;
    EXPECT_EQ(dir.read("bank.txt"), "old text copy\r\n") << c.room;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank.pin", "bank.txt"})) << c.room;
    EXPECT_EQ(t.state.form, knownForm());
    EXPECT_TRUE(t.terminal.scriptDone());
  }
}

TEST(SaveForm, MissingDirectoryIsReported) {
  TempDirectory dir;
  PosixFileSystem files(dir.path().string());
  TestPlatform t;
  t.platform.files = &files;
  t.state.form = knownForm();
  t.terminal.line("nodir/bank").type(" ");
  saveForm(t.state, t.platform);
  EXPECT_EQ(messageShown(t), "Cannot save nodir/bank.pin: No such file or directory (error 3)");
  EXPECT_TRUE(dir.names().empty());
  // The message ran past column 61, where the form screen does not draw;
  // after the key none of it is left.
  EXPECT_EQ(t.screen().rowText(18), std::string(80, ' '));
}

TEST(SaveForm, EscapeAtThePromptWritesNothingAndPutsTheScreenBack) {
  TestPlatform t;
  t.state.form = knownForm();
  t.state.FileName = "earlier.txt";
  t.state.PinName = "earlier.pin";
  markRows(t);
  const Screen before = t.screen();
  t.terminal.type("bank").press(Key::Kind::kEscape);
  saveForm(t.state, t.platform);
  EXPECT_TRUE(t.files.replaced.empty());
  EXPECT_EQ(t.clock.asked, 0);
  EXPECT_EQ(t.screen(), before);
  EXPECT_EQ(t.state.FileName, "earlier.txt");
  EXPECT_EQ(t.state.PinName, "earlier.pin");
  EXPECT_EQ(t.state.form, knownForm());
  EXPECT_TRUE(t.terminal.scriptDone());
}

}  // namespace
}  // namespace veradozi
