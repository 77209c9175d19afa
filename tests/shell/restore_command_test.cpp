/*
 * Checks that a form file can be rebuilt from its text copy or printout, working on in-memory
 * files. Each test puts a copy into the fake, runs the restore and compares the message, the names
 * logged as created and the contents left behind.
 */
#include "shell/restore_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "files/form_file.h"
#include "support/fake_file_system.h"

namespace veradozi {
namespace {

using testing::FakeFileSystem;

Form oddForm() {
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      form.cell(line, column) = static_cast<char>(line * 26 + column);
    }
    form.label(line) = std::string(static_cast<std::size_t>(line % 7), static_cast<char>('a' + line));
  }
  return form;
}

struct RestoreRun {
  FakeFileSystem files;

  // What the restore says: nothing when the form file is in place.
  std::string run(const char* copy, const char* out) {
    const std::optional<Refusal> refusal = restoreFormFile({copy, out}, files);
    return refusal ? refusal->reason : "";
  }
};

TEST(RestoreCommand, TextCopyAndPrintoutGiveTheFormFile) {
  // The two dates differ, yet both copies must give the same form file.
  for (const std::string& copy : {textCopyText(oddForm(), "3/7/124"), printoutText(oddForm(), "12/31/99")}) {
    RestoreRun restore;
    restore.files.files["bank.txt"] = copy;
    EXPECT_EQ(restore.run("bank.txt", "bank.pin"), "");
    EXPECT_EQ(restore.files.created, std::vector<std::string>{"bank.pin"});
    EXPECT_EQ(restore.files.files["bank.pin"], formFileText(oddForm()));
    EXPECT_TRUE(restore.files.replaced.empty()) << "a restore replaces nothing";
  }
}

TEST(RestoreCommand, MalformedCopyIsRefusedWithItsLineAndNothingIsWritten) {
  RestoreRun restore;
  std::string copy = textCopyText(oddForm(), "3/7/124");
  // The match begins at the line break, so +2 steps over CR and LF to the digit.
  copy[copy.find("\r\n4  ") + 2] = '5';  // the digit of form line 4, on line 7 of the copy
  restore.files.files["bank.txt"] = copy;
  EXPECT_EQ(restore.run("bank.txt", "bank.pin"),
            "cannot read bank.txt: line 7: expected the line digit 4 in column 1 and the cells from column 4");
  EXPECT_TRUE(restore.files.created.empty());
  EXPECT_EQ(restore.files.files.count("bank.pin"), 0u);
}

TEST(RestoreCommand, ExistingFormFileIsLeftAsItIs) {
  RestoreRun restore;
  restore.files.files["bank.txt"] = textCopyText(oddForm(), "3/7/124");
  restore.files.files["bank.pin"] = "the form of before";
  // The file system itself reports the existing name, and the restore words that without an error
  // number.
  EXPECT_EQ(restore.run("bank.txt", "bank.pin"), "bank.pin exists");
  EXPECT_EQ(restore.files.files["bank.pin"], "the form of before");
}

TEST(RestoreCommand, CopyThatCannotBeReadAndFormFileThatCannotBeWritten) {
  RestoreRun missing;
  EXPECT_EQ(missing.run("gone.txt", "bank.pin"), "cannot read gone.txt: No such file or directory (error 2)");
  EXPECT_TRUE(missing.files.created.empty());

  RestoreRun full;
  full.files.files["bank.txt"] = textCopyText(oddForm(), "3/7/124");
  // The number shown is the one describeSystemError assigns: ENOSPC is 28 on Linux but appears as
  // 101, while ENOENT stays 2.
  full.files.refusals["/full/bank.pin"] = describeSystemError(ENOSPC);
  EXPECT_EQ(full.run("bank.txt", "/full/bank.pin"), "cannot write /full/bank.pin: No space left on device (error 101)");
}

}  // namespace
}  // namespace veradozi
