#include "shell/pdf_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/fake_file_system.h"
#include "support/fixed_clock.h"

namespace veradozi {
namespace {

using testing::FakeFileSystem;
using testing::FixedClock;

struct PdfRun {
  FakeFileSystem files;
  FixedClock clock;

  // What the card writer says: nothing when the PDF is in place.
  std::string run(const PdfRequest& request) {
    const std::optional<Refusal> refusal = writeFormCard(request, files, clock);
    return refusal ? refusal->reason : "";
  }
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

}  // namespace
}  // namespace veradozi
