#include "shell/pdf_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/fake_file_system.h"
#include "support/fixed_clock.h"
#include "support/temp_directory.h"

namespace veradozi {
namespace {

using testing::FakeFileSystem;
using testing::FixedClock;
using testing::TempDirectory;

std::string reasonOf(const std::optional<Refusal>& refusal) { return refusal ? refusal->reason : ""; }

struct PdfRun {
  FakeFileSystem files;
  FixedClock clock;

  // What the card writer says: nothing when the PDF is in place.
  std::string run(const PdfRequest& request) { return reasonOf(writeFormCard(request, files, clock)); }
};

TEST(PdfCommand, WritesTheCardOfTheFormFileDatedToday) {
  PdfRun pdf;
  pdf.files.files["bank.pin"] = std::string(340, '7');
  EXPECT_EQ(pdf.run({"bank.pin", "bank.pdf", CardSize::card}), "");
  EXPECT_EQ(pdf.files.read, std::vector<std::string>{"bank.pin"});
  ASSERT_EQ(pdf.files.replaced, std::vector<std::string>{"bank.pdf"});
  EXPECT_EQ(pdf.files.files["bank.pdf"].substr(0, 5), "%PDF-");
  EXPECT_EQ(pdf.clock.asked, 1);
}

// Whatever the load command would make of a file, the card shows: a file
// cut short or empty is no failure.
TEST(PdfCommand, DrawsMalformedFormsToo) {
  for (const char* contents : {"", "12345", "short line\nno carriage returns\n"}) {
    PdfRun pdf;
    pdf.files.files["odd.pin"] = contents;
    EXPECT_EQ(pdf.run({"odd.pin", "odd.pdf", CardSize::a4}), "") << '"' << contents << '"';
    EXPECT_EQ(pdf.files.files.count("odd.pdf"), 1u) << '"' << contents << '"';
  }
}

TEST(PdfCommand, FormThatCannotBeReadWritesNothing) {
  PdfRun pdf;
  EXPECT_EQ(pdf.run({"dir/missing.pin", "out.pdf", CardSize::card}),
            "cannot read dir/missing.pin: No such file or directory (error 2)");
  EXPECT_TRUE(pdf.files.replaced.empty());
  EXPECT_EQ(pdf.clock.asked, 0);
}

TEST(PdfCommand, RefusedOutputIsReported) {
  PdfRun pdf;
  pdf.files.files["bank.pin"] = std::string(340, '7');
  pdf.files.refusals["/full/bank.pdf"] = describeSystemError(ENOSPC);
  EXPECT_EQ(pdf.run({"bank.pin", "/full/bank.pdf", CardSize::letter}),
            "cannot write /full/bank.pdf: " + describeSystemError(ENOSPC).text());
  EXPECT_EQ(pdf.files.files.count("/full/bank.pdf"), 0u);
}

// The card never replaces the form file it is drawn from.
TEST(PdfCommand, OutputThatIsTheFormFileIsRefused) {
  PdfRun pdf;
  pdf.files.files["bank.pin"] = std::string(340, '7');
  EXPECT_EQ(pdf.run({"bank.pin", "bank.pin", CardSize::card}), "cannot write bank.pin: it is the form file being read");
  EXPECT_TRUE(pdf.files.replaced.empty());
  EXPECT_EQ(pdf.files.files["bank.pin"], std::string(340, '7'));
}

// Through the real file system: the form file by its own name, by another
// path, through a link and as a hard link of it.
TEST(PdfCommand, FormFileByAnyNameOrLinkIsNotReplaced) {
  TempDirectory dir;
  const std::string form(340, '7');
  dir.write("bank.pin", form);
  std::filesystem::create_symlink("bank.pin", dir.path() / "link.pdf");
  std::filesystem::create_hard_link(dir.path() / "bank.pin", dir.path() / "hard.pdf");
  PosixFileSystem files(dir.path().string(), FileCalls::system(), PosixFileSystem::Names::kAsOnDisk);
  for (const std::string& out : {std::string("bank.pin"), std::string("./bank.pin"), std::string("link.pdf"),
                                 std::string("hard.pdf"), dir / "bank.pin"}) {
    FixedClock clock;
    EXPECT_EQ(reasonOf(writeFormCard({"bank.pin", out, CardSize::card}, files, clock)),
              "cannot write " + out + ": it is the form file being read");
  }
  // Read by its name in another letter case, it is the same file.
  FixedClock clock;
  EXPECT_NE(reasonOf(writeFormCard({"BANK.PIN", "hard.pdf", CardSize::card}, files, clock)), "");
  EXPECT_EQ(dir.read("bank.pin"), form);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank.pin", "hard.pdf", "link.pdf"}));
}

// A card is never written in place of a directory, by whatever name or link
// OUT stands for one; it is refused as an existing OUT, and nothing is made.
TEST(PdfCommand, OutputThatIsADirectoryExists) {
  TempDirectory dir;
  const std::string form(340, '7');
  dir.write("bank.pin", form);
  std::filesystem::create_directory(dir.path() / "cards");
  std::filesystem::create_directory_symlink("cards", dir.path() / "link");
  PosixFileSystem files(dir.path().string(), FileCalls::system(), PosixFileSystem::Names::kAsOnDisk);
  for (const std::string& out :
       {std::string("./"), std::string("."), std::string(".."), std::string("cards"), std::string("cards/"),
        std::string("cards/."), std::string("link"), std::string("link/"), std::string("/"), dir / "cards"}) {
    FixedClock clock;
    EXPECT_EQ(reasonOf(writeFormCard({"bank.pin", out, CardSize::card}, files, clock)), out + " exists");
  }
  // A '/' after the form file's name does not make it another file.
  FixedClock clock;
  EXPECT_EQ(reasonOf(writeFormCard({"bank.pin", "bank.pin/", CardSize::card}, files, clock)),
            "cannot write bank.pin/: it is the form file being read");
  EXPECT_EQ(dir.read("bank.pin"), form);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank.pin", "cards", "link"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "cards"));
}

TEST(PdfCommand, FailedFlushSaysTheCardIsWritten) {
  PdfRun pdf;
  pdf.files.files["bank.pin"] = std::string(340, '7');
  pdf.files.flushFailure = FileFailure{"bank.pdf", describeSystemError(EIO)};
  EXPECT_EQ(pdf.run({"bank.pin", "bank.pdf", CardSize::card}),
            "wrote bank.pdf, but the directory could not be flushed: Input/output error (error 5)");
  EXPECT_EQ(pdf.files.files.count("bank.pdf"), 1u);
}

}  // namespace
}  // namespace veradozi
