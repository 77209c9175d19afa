#include "files/tagged_pdf.h"

#include <gtest/gtest.h>

#include <string>

#include "files/form_card.h"

namespace veradozi {
namespace {

// The update that marks the PDF as tagged: the catalogue again, with the
// marks, and a table and trailer that lead back to the file as cairo wrote
// it, which stays as it was in front.
TEST(TaggedPdf, IsMarkedByAnUpdateAtTheEnd) {
  const std::string cairo =
      "%PDF-1.5\n1 0 obj\n<< /Type /Pages >>\nendobj\n7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n>>\nendobj\n"
      "xref\n0 8\ntrailer\n<< /Size 8\n   /Root 7 0 R\n   /Info 6 0 R\n>>\nstartxref\n123\n%%EOF\n";
  std::string pdf = cairo;
  ASSERT_TRUE(markAsTagged(pdf));
  ASSERT_TRUE(pdf.starts_with(cairo));
  const std::string update = pdf.substr(cairo.size());
  EXPECT_EQ(update,
            "7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n   /MarkInfo << /Marked true >>\n   /Lang (en)\n>>\nendobj\n"
            "xref\n7 1\n" +
                std::string(10 - std::to_string(cairo.size()).size(), '0') + std::to_string(cairo.size()) +
                " 00000 n \ntrailer\n<< /Size 8\n   /Root 7 0 R\n   /Info 6 0 R\n   /Prev 123\n>>\nstartxref\n" +
                std::to_string(pdf.find("xref\n7 1")) + "\n%%EOF\n");

  for (std::string broken : {std::string("%PDF-1.5\n"), cairo.substr(0, cairo.find("trailer"))}) {
    const std::string before = broken;
    EXPECT_FALSE(markAsTagged(broken));
    EXPECT_EQ(broken, before);
  }
}

// A later cairo writes its cross-reference as a stream, with no trailer,
// and packs objects into object streams. The update cannot be added to such
// a file; the card is then kept exactly as cairo wrote it, never refused.
TEST(TaggedPdf, CardThatCannotBeUpdatedIsKeptAsCairoWroteIt) {
  const std::string catalogue =
      "7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n   /MarkInfo << /Marked true >>\n>>\nendobj\n";
  const std::string xrefStream =
      "9 0 obj\n<< /Type /XRef\n   /Size 10\n   /Root 7 0 R\n   /W [1 4 2]\n   /Length 8\n>>\nstream\n"
      "01234567\nendstream\nendobj\nstartxref\n";
  const std::string classic = "%PDF-1.5\n1 0 obj\n<< /Type /Pages >>\nendobj\n" + catalogue +
                              "xref\n0 8\ntrailer\n<< /Size 8\n   /Root 7 0 R\n>>\nstartxref\n123\n%%EOF\n";
  const std::string cases[] = {
      // Objects in an object stream, the catalogue among them.
      "%PDF-1.7\n1 0 obj\n<< /Type /ObjStm\n   /N 2\n   /First 9\n   /Length 12\n>>\nstream\n"
      "abcdefghijkl\nendstream\nendobj\n" +
          xrefStream + "60\n%%EOF\n",
      // The catalogue in the open, the table a stream.
      "%PDF-1.7\n1 0 obj\n<< /Type /Pages >>\nendobj\n" + catalogue + xrefStream + "70\n%%EOF\n",
      // A table and trailer, then an update whose table is a stream.
      classic + catalogue + xrefStream + std::to_string(classic.size() + catalogue.size()) + "\n%%EOF\n",
  };
  for (const std::string& cairo : cases) {
    std::string pdf = cairo;
    EXPECT_FALSE(markAsTagged(pdf)) << cairo;
    EXPECT_EQ(pdf, cairo);
    EXPECT_EQ(finishedCardPdf(cairo), cairo);
  }
  // What the update can follow, it still follows.
  EXPECT_TRUE(finishedCardPdf(classic).starts_with(classic + catalogue.substr(0, 7)));
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Every letter over a column (above and below the lines) and every line
// digit of each copy of the form says what it heads; nothing else does.
TEST(TaggedPdf, HeaderCellsOfTheCardSayWhatTheyHead) {
  Form form;
  for (const auto& [size, copies] : {std::pair{CardSize::card, 1u}, std::pair{CardSize::a4, 2u}}) {
    std::string pdf;
    ASSERT_EQ(formCardPdf(form, "3/7/124", size, pdf), std::nullopt);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      EXPECT_EQ(countOf(pdf, std::string("/Alt (column ") + letter + ")"), 2 * copies) << letter;
    }
    for (int line = 0; line < kFormLines; ++line) {
      EXPECT_EQ(countOf(pdf, "/Alt (line " + std::to_string(line) + ")"), copies) << line;
    }
    EXPECT_EQ(countOf(pdf, "/Alt ("), (52u + 10u) * copies);
    // The last version of the catalogue is marked once, with the language.
    std::string catalogue = pdf.substr(pdf.rfind("/Type /Catalog"));
    catalogue.resize(catalogue.find(">>\nendobj"));
    EXPECT_EQ(countOf(catalogue, "/MarkInfo << /Marked true >>"), 1u) << catalogue;
    EXPECT_EQ(countOf(catalogue, "/Lang (en)"), 1u) << catalogue;
  }
}

}  // namespace
}  // namespace veradozi
