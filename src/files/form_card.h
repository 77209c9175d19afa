// The wallet card: the form as a one-page PDF, at the size of a bank card,
// on a full page with a card to cut out, or in large print across a page. The card shows the column letters
// above and below the grid, the line digits, the cells and labels, every
// other line shaded grey and a thin rule after every fifth column, and the
// date under the labels; the plain card has no shading and heavier rules,
// black. The PDF is tagged as a table: the column letters head the columns
// and each line digit its line, so that a reader of the screen names the
// line and the column of each cell. Cells are drawn as their code page 437 glyphs, as
// on the screen, in DejaVu Sans Mono, which is embedded; the text stays
// extractable in reading order. The page names no file. Where the form comes
// from and where the PDF goes is the caller's business.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/form.h"
#include "platform/refusal.h"

namespace veradozi {

enum class CardSize { card, a4, letter, large };

// "card", "a4", "letter" or "large". Defined here, so that reading a command line
// does not bring in the card's drawing.
inline std::optional<CardSize> cardSizeNamed(std::string_view name) {
  if (name == "card") return CardSize::card;
  if (name == "a4") return CardSize::a4;
  if (name == "letter") return CardSize::letter;
  if (name == "large") return CardSize::large;
  return std::nullopt;
}

// Widths and heights in PostScript points (1/72 inch).
struct PageExtent {
  double width = 0;
  double height = 0;
};

// The card: ID-1, 85.60 by 53.98 mm, landscape.
inline constexpr PageExtent kCardExtent{85.60 / 25.4 * 72, 53.98 / 25.4 * 72};

PageExtent pageExtentOf(CardSize size);

// Where the parts of one card go, in points from its top left corner. Rows
// run from 0, the letters above the grid, through 1 to 10, the form's lines
// 0 to 9, to 11, the letters below.
struct CardLayout {
  double fontSize = 0;
  double advance = 0;  // the width of one character at that size
  double rowHeight = 0;
  double top = 0;  // of row 0
  double digitCentre = 0;
  std::array<double, kFormColumns> cellCentre{};
  // One thin rule after each fifth column: E, J, O, T and Y.
  std::array<double, 5> ruleX{};
  double labelLeft = 0;
  double labelWidth = 0;  // six characters
  double left = 0;        // of the shading, from the digit to the label's end
  double right = 0;

  static constexpr int kRows = kFormLines + 2;
  double rowTop(int row) const { return top + row * rowHeight; }
  double baseline(int row) const;
};

// The card's layout for a font whose characters are `advancePerPoint` wide
// at a size of one point.
CardLayout cardLayout(double advancePerPoint);

// One copy of the card on the page: its top left corner and its scale, and
// whether it gets crop marks at its corners to be cut out along.
struct CardCopy {
  double x = 0;
  double y = 0;
  double scale = 1;
  bool cropMarks = false;
};

struct PagePlan {
  PageExtent page;
  std::vector<CardCopy> copies;
};

// A card-size page holds the card alone. A full page holds the form at
// reading size at the top and a card-size copy below it, with crop marks.
// The large print is the form alone, as large as it fits on an A4 page
// laid across, with a margin of at least kLargeMargin.
PagePlan pagePlan(CardSize size, const CardLayout& layout);
inline constexpr double kLargeMargin = 36;  // points

// The grey card, or the plain one of black on white.
enum class CardContrast { shaded, plain };

struct Stroke {
  double x0, y0, x1, y1;
};

// The eight short strokes that mark the corners of a copy, on the lines of
// its edges and clear of the card itself.
std::vector<Stroke> cropMarksOf(const CardCopy& copy);

// The card from the PDF that cairo wrote, `cairo`: with the update that gives
// the header cells their descriptions and the catalogue its language where
// the PDF is laid out as markAsTagged reads it, with a cross-reference table
// and a trailer; otherwise, as from a cairo that writes cross-reference
// streams, exactly as cairo wrote it.
std::string finishedCardPdf(std::string cairo);

// Draws the form dated `date` into a PDF held in `pdf`. Gives the refusal
// when it cannot: the font is not installed, or the PDF could not be made.
std::optional<Refusal> formCardPdf(const Form& form, std::string_view date, CardSize size, std::string& pdf,
                                   CardContrast contrast = CardContrast::shaded);

}  // namespace veradozi
