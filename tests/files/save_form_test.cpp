/*
 * Runs the whole save dialogue, from the typed name to the two files written and the message shown
 * when something goes wrong. Some tests use the file store built into TestPlatform, which can be
 * told to refuse a name; others put a real PosixFileSystem on a temporary directory to see modes,
 * links, leftovers and a full disk. The form file is saved first and the text copy second, so a
 * failure in the second leaves the first in place. A scripted key after the name stands for the
 * one that dismisses a message, and whether it was taken tells if a message appeared.
 */
#include "files/save_form.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_fixtures.h"
#include "files/form_file.h"
#include "platform/file_system.h"
#include "support/other_user.h"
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
  // Column 4 is position 3 in the row's text. On a blank row find_last_not_of gives npos, and npos
  // + 1 wraps to 0, so the result is an empty string.
  std::string row = t.terminal.shown.back().rowText(18).substr(3);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// The colon stands in column 16 and the name is typed from column 18, which leaves columns 18 to
// 25 free before the bracket in column 26.
const std::string kPrompt = "   Save file to:         (enter name without extension.)";

// Rows 13 to 22 covered with marks, so that what the dialogue blanks shows.
void markRows(TestPlatform& t) {
  for (int row = 13; row <= 22; ++row) {
    t.console.moveCursor(1, row);
    t.console.writeText(std::string(80, '#'));
  }
}

// The same marks as markRows() draws, in the form screenWith() takes; the row range and width must
// match in both.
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
  // The order of the places matters: blanks go over the marks and the prompt goes over the blanks.
  // The marks in columns 62 to 80 must survive, as the dialogue clears just 61 columns.
  for (int row = 17; row <= 22; ++row) places.push_back({1, row, std::string(61, ' ')});
  places.push_back({1, 18, kPrompt});
  expectScreen(asking, screenWith(places));
  EXPECT_EQ(asking.column(), 18);
  EXPECT_EQ(asking.row(), 18);

  // The list is in order of writing, so this also fixes that the form file goes before the text
  // copy.
  EXPECT_EQ(t.files.replaced, (std::vector<std::string>{"bank.pin", "bank.txt"}));
  EXPECT_EQ(t.files.files["bank.pin"], kKnownFormFile);
  EXPECT_EQ(t.files.files["bank.txt"], textCopyText(knownForm(), "3/7/124"));
  EXPECT_EQ(t.clock.asked, 1);
  EXPECT_EQ(t.files.finished, 1);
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
  // A name that holds a full stop gets no extension added, and "bank" plays no part in the name of
  // the text copy.
  EXPECT_EQ(t.files.replaced, (std::vector<std::string>{"bank.old", "x.txt"}));
  EXPECT_EQ(t.files.files["bank.old"], kKnownFormFile);
  // The last 10 characters are the 8 of the date and the closing \r\n.
  EXPECT_EQ(t.files.files["x.txt"].substr(t.files.files["x.txt"].size() - 10), "12/31/99\r\n");
}

TEST(SaveForm, RefusedFormFileIsReportedAndNoTextCopyIsBegun) {
  TestPlatform t;
  t.state.form = knownForm();
  t.files.refusals["bank.pin"] = describeSystemError(EACCES);
  // The blank is the key that dismisses the message; without it the script would have nothing to
  // give when the save waits.
  t.terminal.line("bank").type(" ");
  saveForm(t.state, t.platform);

  EXPECT_EQ(t.files.replaced, std::vector<std::string>{"bank.pin"});
  // The date is needed for the text copy alone, so a clock that was not asked shows that the copy
  // was not even started.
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
  // The full stop in the name makes the text copy x.txt, without the forms/ directory in front,
  // which is why the refusal above is set for that plain name.
  t.terminal.line("forms/bank.v2").type(" ");
  saveForm(t.state, t.platform);
  EXPECT_EQ(t.files.files["forms/bank.v2"], kKnownFormFile);
  EXPECT_EQ(messageShown(t), "Cannot save x.txt: Read-only file system (error 5)");
  EXPECT_TRUE(t.terminal.scriptDone());
}

// When only the flush of the directory fails, both files are already new
// and whole: the save says so, and that their names may not yet be on the
// disk.
TEST(SaveForm, FailedDirectoryFlushSaysTheFilesAreSaved) {
  TestPlatform t;
  t.state.form = knownForm();
  t.files.flushFailure = FileFailure{"bank.pin", describeSystemError(EIO)};
  t.terminal.line("bank").type(" ");
  saveForm(t.state, t.platform);
  EXPECT_EQ(t.files.files["bank.pin"], kKnownFormFile);
  EXPECT_EQ(t.files.files.count("bank.txt"), 1u);
  const Screen& message = t.terminal.shown.back();
  // The message has 84 characters. From column 4 there is room for 77 on row 18, and the other 7
  // run on at the start of row 19.
  EXPECT_EQ(message.rowText(18).substr(3) + message.rowText(19).substr(0, 7),
            "Saved bank.pin, but the directory could not be flushed: Input/output error (error 5)");
  EXPECT_TRUE(t.terminal.scriptDone());  // one key was waited for
}

// The real file system, with a disk that fills after `room` bytes.
struct FillingDisk {
  std::size_t room;
  std::size_t used = 0;

  // The returned calls hold a pointer to this object, so it must outlive the file system that uses
  // them and must not be moved meanwhile.
  FileCalls calls() {
    FileCalls calls = FileCalls::system();
    // Taken before calls.write is replaced, so the lambda reaches the real write and not itself.
    auto write = calls.write;
    calls.write = [this, write](int fd, const void* data, std::size_t size) -> ssize_t {
      if (used >= room) {
        errno = ENOSPC;
        return -1;
      }
      // A write that does not fit is cut short, as on a real disk, and the next one fails. With
      // room 100, a write of 340 bytes places 100; then used is 100 and the following call gives
      // ENOSPC.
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
    TestPlatform t(files);
    t.state.form = knownForm();
    t.terminal.line("bank").type(" ");
    saveForm(t.state, t.platform);

    EXPECT_EQ(messageShown(t), c.message);
    EXPECT_EQ(dir.read("bank.pin"), c.formFileReplaced ? kKnownFormFile : "old form file\r\n") << c.room;
    EXPECT_EQ(dir.read("bank.txt"), "old text copy\r\n") << c.room;
    // No third name may remain: whatever was partly written when the disk filled has to be removed
    // again.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank.pin", "bank.txt"})) << c.room;
    EXPECT_EQ(t.state.form, knownForm());
    EXPECT_TRUE(t.terminal.scriptDone());
  }
}

TEST(SaveForm, MissingDirectoryIsReported) {
  TempDirectory dir;
  PosixFileSystem files(dir.path().string());
  TestPlatform t(files);
  t.state.form = knownForm();
  t.terminal.line("nodir/bank").type(" ");
  saveForm(t.state, t.platform);
  // These 63 characters start in column 4 and so end in column 66.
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
  // The name is typed but not entered, so Escape has to discard text that is already on the
  // screen.
  t.terminal.type("bank").press(Key::Kind::kEscape);
  saveForm(t.state, t.platform);
  EXPECT_TRUE(t.files.replaced.empty());
  EXPECT_EQ(t.clock.asked, 0);
  // Compares the whole screen, marks included, so the rows the dialogue blanked must come back as
  // they were.
  EXPECT_EQ(t.screen(), before);
  EXPECT_EQ(t.state.FileName, "earlier.txt");
  EXPECT_EQ(t.state.PinName, "earlier.pin");
  EXPECT_EQ(t.state.form, knownForm());
  EXPECT_TRUE(t.terminal.scriptDone());
}

// The message of a save in `dir` of the name `typed`, or nothing when the
// save said nothing.
std::optional<std::string> saveIn(const std::string& directory, const std::string& typed) {
  PosixFileSystem files(directory);
  TestPlatform t(files);
  t.state.form = knownForm();
  // The blank is offered whether or not a message is expected. A silent save leaves it untaken,
  // and scriptDone() is then false.
  t.terminal.line(typed).type(" ");
  saveForm(t.state, t.platform);
  if (!t.terminal.scriptDone()) return std::nullopt;  // no key was waited for
  return messageShown(t);
}

TEST(SaveForm, TextCopyThatWouldReplaceTheFormFileIsNotWritten) {
  struct Case {
    const char* typed;
    const char* formFile;
    bool linkXTxtToFormFile;
  };
  for (const Case& c :
       std::vector<Case>{{"x.txt", "x.txt", false}, {"sub/../x.txt", "x.txt", false}, {"bank.old", "bank.old", true}}) {
    TempDirectory dir;
    // The path sub/../x.txt can be resolved only if sub exists.
    std::filesystem::create_directory(dir.path() / "sub");
    // The link dangles until the save creates bank.old, so the clash can be seen only once the
    // form file is in place.
    if (c.linkXTxtToFormFile) std::filesystem::create_symlink(c.formFile, dir.path() / "x.txt");
    EXPECT_EQ(saveIn(dir.path().string(), c.typed), "Cannot save x.txt: the text copy would replace the form file")
        << c.typed;
    EXPECT_EQ(dir.read(c.formFile), kKnownFormFile) << c.typed;
    // The text copy must be turned down before the file is opened for it, or the form file just
    // saved would be cut or overwritten.
    EXPECT_EQ(dir.read(c.formFile).size(), 340u) << c.typed;
    EXPECT_EQ(std::filesystem::is_symlink(dir.path() / "x.txt"), c.linkXTxtToFormFile) << c.typed;
  }

  // Any other file of that name is the text copy, as ever.
  TempDirectory dir;
  dir.write("x.txt", "an earlier text copy\r\n");
  EXPECT_EQ(saveIn(dir.path().string(), "bank.old"), std::nullopt);
  EXPECT_EQ(dir.read("bank.old"), kKnownFormFile);
  EXPECT_EQ(dir.read("x.txt"), textCopyText(knownForm(), "3/7/124"));
}

TEST(SaveForm, NewFilesAreForTheirOwnerAloneAndReplacedOnesKeepTheirMode) {
  TempDirectory dir;
  dir.write("old.txt", "an earlier text copy\r\n");
  ASSERT_EQ(::chmod((dir / "old.txt").c_str(), 0640), 0);
  // The mask belongs to the whole process, so it is put back before the checks. With 022, a file
  // created in the usual way with 0666 would end as 0644; finding 0600 shows that the save sets
  // the tighter mode itself.
  const mode_t before = ::umask(022);
  const auto saidNew = saveIn(dir.path().string(), "bank");
  const auto saidOld = saveIn(dir.path().string(), "old");
  ::umask(before);
  EXPECT_EQ(saidNew, std::nullopt);
  EXPECT_EQ(saidOld, std::nullopt);
  EXPECT_EQ(testing::permissionsOf(dir / "bank.pin"), 0600u);
  EXPECT_EQ(testing::permissionsOf(dir / "bank.txt"), 0600u);
  EXPECT_EQ(testing::permissionsOf(dir / "old.pin"), 0600u);
  // The old file's 0640 stays although its contents are new, whereas old.pin beside it did not
  // exist before and gets 0600.
  EXPECT_EQ(testing::permissionsOf(dir / "old.txt"), 0640u);
  EXPECT_EQ(dir.read("old.txt"), textCopyText(knownForm(), "3/7/124"));
}

TEST(SaveForm, FlushesEachDirectoryOnceForBothFiles) {
  struct Case {
    const char* typed;
    std::vector<std::string> directories;  // flushed, in order
  };
  // For "bank" both files lie in one directory, so one flush serves both. For "forms/bank.v2" the
  // text copy x.txt lies in the directory above, so forms is flushed and then its parent.
  for (const Case& c : std::vector<Case>{{"bank", {""}}, {"forms/bank.v2", {"/forms", ""}}}) {
    TempDirectory dir;
    std::filesystem::create_directory(dir.path() / "forms");
    std::vector<std::string> flushed;
    FileCalls calls = FileCalls::system();
    calls.fsync = [&flushed](int fd) {
      struct stat info {};
      // Files are flushed through the same call, so anything but a directory is left out of the
      // list. The real fsync still runs for both and its result is passed on.
      if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        // On Linux this link gives the path behind an open descriptor, which is all the hook
        // receives.
        flushed.push_back(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string());
      }
      return ::fsync(fd);
    };
    PosixFileSystem files(dir.path().string(), calls);
    TestPlatform t(files);
    t.state.form = knownForm();
    t.terminal.line(c.typed);
    saveForm(t.state, t.platform);
    std::vector<std::string> expected;
    // The path read from /proc has its links resolved, so the expected one is made canonical too;
    // otherwise a temporary directory reached through a link would not match.
    for (const std::string& d : c.directories) expected.push_back(std::filesystem::canonical(dir.path()).string() + d);
    EXPECT_EQ(flushed, expected) << c.typed;
  }
}

TEST(SaveForm, TakesAwayTheCopyACrashedSaveLeftInTheDirectory) {
  TempDirectory dir;
  dir.write(".veradozi-Ab12Cd", kKnownFormFile);
  std::filesystem::create_directory(dir.path() / "forms");
  dir.write("forms/.veradozi-Xy34Zw", kKnownFormFile);
  EXPECT_EQ(saveIn(dir.path().string(), "forms/bank.v2"), std::nullopt);
  // The save touches both directories, forms for the form file and the top one for x.txt, and the
  // leftover copy in each is gone.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"forms", "x.txt"}));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "forms/bank.v2"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "forms/.veradozi-Xy34Zw"));
}

TEST(SaveForm, TypedNameIsUtf8OnTheDiskAndAsTypedInTheMessage) {
  TempDirectory dir;
  // The typed byte 82 hex becomes the two bytes C3 A9 in the file name.
  EXPECT_EQ(saveIn(dir.path().string(), "caf\x82"), std::nullopt);  // café
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"caf\xc3\xa9.pin", "caf\xc3\xa9.txt"}));
  EXPECT_EQ(dir.read("caf\xc3\xa9.pin"), kKnownFormFile);
  // The directory does not exist, which forces a message; that message must repeat the typed bytes
  // 82 and 85, not their UTF-8 form.
  EXPECT_EQ(saveIn(dir.path().string(), "d\x82j\x85/bank"),
            "Cannot save d\x82j\x85/bank.pin: No such file or directory (error 3)");
}

// What a user meets in a shared directory (everyone may write it, the
// sticky bit keeps each user's files to their owner) where another user has
// planted links to the user's own files, and in the user's own directory
// with a file made read-only. The superuser passes every such check, so the
// saves run as a made-up ordinary user, and the links belong to another.
TEST(SaveForm, AsAnOrdinaryUserLeavesReadOnlyFilesAndTheTargetsOfPlantedLinksAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as two other users";
  const testing::OtherUser user = testing::unusedUser();
  // Must differ from the user, or the planted links would count as the user's own and be written
  // through like home/own.txt.
  const testing::OtherUser planter = testing::unusedUser(user.uid + 1);
  TempDirectory dir;
  // Both made-up users need search permission here to reach the directories below.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string home = dir / "home";
  const std::string shared = dir / "shared";
  std::filesystem::create_directory(home);
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chown(home.c_str(), user.uid, user.gid), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  // A failed ASSERT inside this lambda returns from the lambda alone, so the test goes on, marked
  // as failed.
  auto userFile = [&](const std::string& name, mode_t mode) {
    dir.write(name, "the user's own file\r\n");
    ASSERT_EQ(::chown((dir / name).c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
  };
  auto link = [&](const std::string& target, const std::string& name, const testing::OtherUser& owner) {
    // A relative target counts from the directory of the link, hence ../home/secret.txt for a link
    // in shared.
    std::filesystem::create_symlink(target, dir / name);
    // lchown changes the owner of the link itself; chown would follow it and give away the user's
    // file.
    ASSERT_EQ(::lchown((dir / name).c_str(), owner.uid, owner.gid), 0);
  };
  userFile("home/bank.pin", 0444);
  userFile("home/secret.txt", 0600);
  userFile("home/notes.txt", 0600);
  link("../home/secret.txt", "shared/bank.txt", planter);
  link("../home/secret.txt", "shared/x.txt", planter);
  link("notes.txt", "home/own.txt", user);

  struct Case {
    const char* directory;
    const char* typed;
    const char* message;  // nothing when the save says nothing
  };
  const std::vector<Case> cases{
      {"home", "bank", "Cannot save bank.pin: Permission denied (error 5)"},
      {"shared", "bank", "Cannot save bank.txt: Permission denied (error 5)"},
      {"shared", "new.pin", "Cannot save x.txt: Permission denied (error 5)"},
      {"home", "own", nullptr},
  };
  for (const Case& c : cases) {
    // A silent save is turned into the text "(nothing)", so that it cannot be confused with a run
    // that hands back no value at all.
    auto said = testing::runAs(user, [&] { return saveIn(dir / c.directory, c.typed).value_or("(nothing)"); });
    EXPECT_EQ(said, std::optional<std::string>(c.message ? c.message : "(nothing)")) << c.directory << " " << c.typed;
  }
  EXPECT_EQ(dir.read("home/bank.pin"), "the user's own file\r\n");
  EXPECT_EQ(testing::permissionsOf(dir / "home/bank.pin"), 0444u);
  // The refused form file ended that save before its text copy.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "home/bank.txt"));
  EXPECT_EQ(dir.read("home/secret.txt"), "the user's own file\r\n");
  // In the shared directory the form files are new names and are saved; the refusal concerns the
  // linked text copies alone.
  EXPECT_EQ(dir.read("shared/bank.pin"), kKnownFormFile);
  EXPECT_EQ(dir.read("shared/new.pin"), kKnownFormFile);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "shared/bank.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "shared/x.txt"));
  // The user's own link in the user's own directory is written through.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "home/own.txt"));
  EXPECT_EQ(dir.read("home/notes.txt"), textCopyText(knownForm(), "3/7/124"));
  EXPECT_EQ(dir.read("home/own.pin"), kKnownFormFile);
}

}  // namespace
}  // namespace veradozi
