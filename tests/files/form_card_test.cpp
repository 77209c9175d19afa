#include "files/form_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veradozi {
namespace {

// DejaVu Sans Mono: every character is 1233/2048 of the font size wide.
constexpr double kDejaVuAdvance = 1233.0 / 2048.0;

bool startsWith(const std::string& text, std::string_view start) { return text.compare(0, start.size(), start) == 0; }

TEST(CardPage, SizesByName) {
  struct Case {
    const char* name;
    double width, height;  // points
  };
  for (const Case& c : std::vector<Case>{
           {"card", 242.65, 153.01}, {"a4", 595.28, 841.89}, {"letter", 612, 792}, {"large", 841.89, 595.28}}) {
    const auto size = cardSizeNamed(c.name);
    ASSERT_TRUE(size) << c.name;
    EXPECT_NEAR(pageExtentOf(*size).width, c.width, 0.01) << c.name;
    EXPECT_NEAR(pageExtentOf(*size).height, c.height, 0.01) << c.name;
  }
  for (const char* name : {"", "A4", "legal", "card "}) EXPECT_FALSE(cardSizeNamed(name)) << '"' << name << '"';
}

TEST(CardLayout, EverythingStaysOnTheCardAtAReadableSize) {
  const CardLayout layout = cardLayout(kDejaVuAdvance);
  EXPECT_GE(layout.fontSize, 7.0) << "the card must stay readable without a lens";
  EXPECT_NEAR(layout.advance, layout.fontSize * kDejaVuAdvance, 1e-9);
  // A real card has rounded corners; nothing is drawn in them.
  EXPECT_GE(layout.left, 5.0);
  EXPECT_LE(layout.right, kCardExtent.width - 5.0);
  EXPECT_GE(layout.rowTop(0), 5.0);
  EXPECT_LE(layout.rowTop(CardLayout::kRows), kCardExtent.height - 5.0);
  // Capitals stand inside their row.
  for (int row = 0; row < CardLayout::kRows; ++row) {
    EXPECT_GT(layout.baseline(row) - 0.73 * layout.fontSize, layout.rowTop(row)) << row;
    EXPECT_LT(layout.baseline(row), layout.rowTop(row + 1)) << row;
  }
}

TEST(CardLayout, ColumnsComeInFivesWithARuleBetween) {
  const CardLayout layout = cardLayout(kDejaVuAdvance);
  const double pitch = layout.cellCentre[1] - layout.cellCentre[0];
  EXPECT_GE(pitch, layout.advance) << "neighbouring cells must not touch";
  std::size_t rule = 0;
  for (std::size_t column = 1; column < layout.cellCentre.size(); ++column) {
    const double step = layout.cellCentre[column] - layout.cellCentre[column - 1];
    if (column % 5 != 0) {
      EXPECT_NEAR(step, pitch, 1e-9) << "inside a group, before column " << column;
      continue;
    }
    // After E, J, O, T and Y: more room, and the rule in the middle of it.
    ASSERT_LT(rule, layout.ruleX.size());
    EXPECT_GT(step, pitch) << "before column " << column;
    EXPECT_NEAR(layout.ruleX[rule] - layout.cellCentre[column - 1], step / 2, 1e-9) << "rule " << rule;
    ++rule;
  }
  EXPECT_EQ(rule, layout.ruleX.size());
  // The digit, the cells and the label do not run into one another.
  EXPECT_GE(layout.cellCentre.front() - layout.digitCentre, pitch);
  EXPECT_GE(layout.labelLeft - layout.cellCentre.back(), pitch / 2 + layout.advance / 2);
  EXPECT_NEAR(layout.labelWidth, 6 * layout.advance, 1e-9);
  EXPECT_LE(layout.left, layout.digitCentre - layout.advance / 2);
  EXPECT_GE(layout.right, layout.labelLeft + layout.labelWidth);
}

TEST(CardPagePlan, CardPageHoldsTheCardAlone) {
  const PagePlan plan = pagePlan(CardSize::card, cardLayout(kDejaVuAdvance));
  ASSERT_EQ(plan.copies.size(), 1u);
  EXPECT_DOUBLE_EQ(plan.copies[0].x, 0);
  EXPECT_DOUBLE_EQ(plan.copies[0].y, 0);
  EXPECT_DOUBLE_EQ(plan.copies[0].scale, 1);
  EXPECT_FALSE(plan.copies[0].cropMarks);
}

TEST(CardPagePlan, FullPageHoldsTheFormToReadAndACardToCutOut) {
  const CardLayout layout = cardLayout(kDejaVuAdvance);
  for (CardSize size : {CardSize::a4, CardSize::letter}) {
    SCOPED_TRACE(size == CardSize::a4 ? "a4" : "letter");
    const PagePlan plan = pagePlan(size, layout);
    ASSERT_EQ(plan.copies.size(), 2u);
    const CardCopy& large = plan.copies[0];
    const CardCopy& card = plan.copies[1];
    EXPECT_GE(layout.fontSize * large.scale, 10.0) << "reading size";
    EXPECT_FALSE(large.cropMarks);
    EXPECT_DOUBLE_EQ(card.scale, 1) << "the copy to cut out is the size of a card";
    EXPECT_TRUE(card.cropMarks);

    // The large form above the card and clear of its marks; both on the page.
    double marksTop = card.y, marksBottom = card.y + kCardExtent.height;
    for (const Stroke& mark : cropMarksOf(card)) {
      for (double x : {mark.x0, mark.x1}) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, plan.page.width);
      }
      marksTop = std::min({marksTop, mark.y0, mark.y1});
      marksBottom = std::max({marksBottom, mark.y0, mark.y1});
    }
    EXPECT_GE(large.x, 0);
    EXPECT_GE(large.y, 0);
    EXPECT_LE(large.x + kCardExtent.width * large.scale, plan.page.width);
    EXPECT_LE(large.y + kCardExtent.height * large.scale, marksTop);
    EXPECT_LE(marksBottom, plan.page.height);
  }
}

// Large print: the form alone on an A4 page laid across, as large as it
// fits within the margins, every letter at 14 points or more: the date too,
// which is set smaller when it is longer than a label.
TEST(CardPagePlan, LargePrintFillsAnA4PageAcross) {
  const CardLayout layout = cardLayout(kDejaVuAdvance);
  const PagePlan plan = pagePlan(CardSize::large, layout);
  EXPECT_GT(plan.page.width, plan.page.height);
  ASSERT_EQ(plan.copies.size(), 1u);
  const CardCopy& form = plan.copies[0];
  EXPECT_FALSE(form.cropMarks);
  const double width = kCardExtent.width * form.scale, height = kCardExtent.height * form.scale;
  EXPECT_NEAR(std::min(form.x, form.y), kLargeMargin, 1e-9) << "as large as the margins let it be";
  EXPECT_NEAR(form.x + width, plan.page.width - form.x, 1e-9) << "centred across";
  EXPECT_NEAR(form.y + height, plan.page.height - form.y, 1e-9) << "centred down";
  EXPECT_GE(layout.fontSize * form.scale, 14.0);
  const double longestDate = 10;  // 12/31/9999 and the like
  EXPECT_GE(layout.fontSize * form.scale * static_cast<double>(kLabelLength) / longestDate, 14.0);
}

TEST(CardPagePlan, CropMarksExtendTheEdgesOutsideTheCard) {
  const CardCopy copy{100, 200, 1, true};
  const double left = 100, top = 200, right = left + kCardExtent.width, bottom = top + kCardExtent.height;
  const std::vector<Stroke> marks = cropMarksOf(copy);
  ASSERT_EQ(marks.size(), 8u);
  int onVerticalEdges = 0, onHorizontalEdges = 0;
  for (const Stroke& mark : marks) {
    const bool vertical = mark.x0 == mark.x1;
    const bool horizontal = mark.y0 == mark.y1;
    ASSERT_NE(vertical, horizontal) << "a mark is straight";
    if (vertical) {
      ASSERT_TRUE(mark.x0 == left || mark.x0 == right) << mark.x0;
      // Above the top or below the bottom, never on the card.
      EXPECT_TRUE((mark.y0 < top && mark.y1 < top) || (mark.y0 > bottom && mark.y1 > bottom)) << mark.y0;
      ++onVerticalEdges;
    } else {
      ASSERT_TRUE(mark.y0 == top || mark.y0 == bottom) << mark.y0;
      EXPECT_TRUE((mark.x0 < left && mark.x1 < left) || (mark.x0 > right && mark.x1 > right)) << mark.x0;
      ++onHorizontalEdges;
    }
  }
  EXPECT_EQ(onVerticalEdges, 4);
  EXPECT_EQ(onHorizontalEdges, 4);
}

// Every byte in the cells and the labels, control bytes and those above 127
// included: the installed font has a glyph for each, or the card is refused.
TEST(CardPdf, DrawsEveryByteOnEveryPageSize) {
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      form.cell(line, column) = static_cast<char>((line * kFormColumns + column - 1) % 256);
    }
    form.label(line) = std::string(1, static_cast<char>(250 + line % 6)) + "\x01\x7F\x80\xFF";
  }
  for (CardSize size : {CardSize::card, CardSize::a4, CardSize::letter, CardSize::large}) {
    for (CardContrast contrast : {CardContrast::shaded, CardContrast::plain}) {
      std::string pdf;
      const auto failure = formCardPdf(form, "12/31/126", size, pdf, contrast);
      ASSERT_FALSE(failure) << failure->reason;
      EXPECT_TRUE(startsWith(pdf, "%PDF-"));
      EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
    }
  }
}

}  // namespace
}  // namespace veradozi
