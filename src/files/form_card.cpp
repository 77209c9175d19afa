#include "files/form_card.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "files/tagged_pdf.h"
#include "platform/cp437.h"

namespace veradozi {

namespace {

// Card layout, in characters of the font unless said otherwise.
constexpr double kMargin = 7;            // points, on every side of the card
constexpr double kDigitSlot = 2;         // the line digit and the space after it
constexpr double kCellPitch = 1.5;       // from one cell to the next
constexpr double kGroupGap = 0.6;        // added after every fifth column
constexpr double kLabelGap = 0.6;        // between column Z and the label
constexpr double kLabelEnd = 0.25;       // shading after the label's last character
constexpr double kReadingFontSize = 12;  // points, the form at the top of a full page
constexpr double kPageMargin = 54;       // points, above the form on a full page
constexpr double kCropGap = 6;           // points between a card's corner and its mark
constexpr double kCropLength = 14;       // points

constexpr double kShade = 0.86;  // grey of every other line, 1 is white
constexpr double kRuleGrey = 0.35;
constexpr double kRuleWidth = 0.35;  // points on the card
constexpr double kPlainRuleWidth = 0.7;
constexpr double kCropWidth = 0.25;  // points

constexpr std::string_view kFontFamily = "DejaVu Sans Mono";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The form's cells and labels are bytes of code page 437; the PDF's text is
// UTF-8.
std::string glyphText(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) appendUtf8(text, glyphOf(static_cast<unsigned char>(byte)));
  return text;
}

template <typename T, void (*destroy)(T*)>
struct Destroyer {
  void operator()(T* p) const { destroy(p); }
};
template <typename T, void (*destroy)(T*)>
using Owned = std::unique_ptr<T, Destroyer<T, destroy>>;

using Pattern = Owned<FcPattern, FcPatternDestroy>;
using FontFace = Owned<cairo_font_face_t, cairo_font_face_destroy>;
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Context = Owned<cairo_t, cairo_destroy>;
using FontOptions = Owned<cairo_font_options_t, cairo_font_options_destroy>;
using ScaledFont = Owned<cairo_scaled_font_t, cairo_scaled_font_destroy>;

// DejaVu Sans Mono, as fontconfig finds it, in the book or the bold weight.
// Fontconfig offers some other font when that one is missing; that is
// refused, since it may lack glyphs or not tell 0 from O.
std::optional<std::string> findCardFont(bool bold, FontFace& face) {
  const std::string family(kFontFamily);
  const std::string name = family + (bold ? " Bold" : "");
  const std::string missing = "the font " + name + " is not installed (fonts-dejavu-core)";
  Pattern wanted{FcPatternCreate()};
  if (!wanted) return missing;
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(wanted.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  Pattern found{FcFontMatch(nullptr, wanted.get(), &result)};
  FcChar8* foundFamily = nullptr;
  int weight = 0;
  FcCharSet* glyphs = nullptr;
  if (!found || FcPatternGetString(found.get(), FC_FAMILY, 0, &foundFamily) != FcResultMatch ||
      family != reinterpret_cast<const char*>(foundFamily) ||
      FcPatternGetInteger(found.get(), FC_WEIGHT, 0, &weight) != FcResultMatch || (weight >= FC_WEIGHT_BOLD) != bold ||
      FcPatternGetCharSet(found.get(), FC_CHARSET, 0, &glyphs) != FcResultMatch) {
    return missing;
  }
  // The bold face shows only letters and digits.
  for (int byte = 1; byte < 256 && !bold; ++byte) {
    if (!FcCharSetHasChar(glyphs, glyphOf(static_cast<unsigned char>(byte)))) {
      return "the font " + name + " lacks glyphs of code page 437";
    }
  }
  face.reset(cairo_ft_font_face_create_for_pattern(found.get()));
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) return missing;
  return std::nullopt;
}

struct CardFonts {
  FontFace book;  // cells, labels and the date
  FontFace bold;  // column letters and line digits
};

// The width of the font's characters at a size of one point.
double advanceOf(cairo_font_face_t* face) {
  cairo_matrix_t size, device;
  cairo_matrix_init_identity(&size);
  cairo_matrix_init_identity(&device);
  FontOptions options{cairo_font_options_create()};
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  ScaledFont font{cairo_scaled_font_create(face, &size, &device, options.get())};
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(font.get(), "0", &extents);
  return extents.x_advance;
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Shows UTF-8 text with the left end of its baseline at (x, y).
void showAt(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

void showCentred(cairo_t* cr, double centre, double y, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  showAt(cr, centre - extents.x_advance / 2, y, text);
}

// One cell of the card's table: the text is marked as a header or a data
// cell, so that a reader of the screen names its line and column.
void showCell(cairo_t* cr, const char* tag, double centre, double y, const std::string& text) {
  cairo_tag_begin(cr, tag, "");
  showCentred(cr, centre, y, text);
  cairo_tag_end(cr, tag);
}

// The letters of the columns, each the header of its column, after an empty
// corner over the line digits, so that every letter heads its own column.
void drawLetters(cairo_t* cr, const CardLayout& layout, int row) {
  cairo_tag_begin(cr, "TH", "");
  cairo_tag_end(cr, "TH");
  for (std::size_t column = 0; column < kLetters.size(); ++column) {
    showCell(cr, "TH", layout.cellCentre[column], layout.baseline(row), std::string(1, kLetters[column]));
  }
}

// The grey of every other line and the rules after every fifth column; on
// the plain card no grey, black rules of twice the weight and a rule
// between every two lines instead.
void drawGuides(cairo_t* cr, const CardLayout& layout, CardContrast contrast) {
  const bool plain = contrast == CardContrast::plain;
  const double top = layout.rowTop(1), bottom = layout.rowTop(kFormLines + 1);
  if (!plain) {
    cairo_set_source_rgb(cr, kShade, kShade, kShade);
    for (int line = 0; line < kFormLines; line += 2) {
      cairo_rectangle(cr, layout.left, layout.rowTop(line + 1), layout.right - layout.left, layout.rowHeight);
    }
    cairo_fill(cr);
  }
  const double grey = plain ? 0 : kRuleGrey;
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_set_line_width(cr, plain ? kPlainRuleWidth : kRuleWidth);
  for (double x : layout.ruleX) {
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
  }
  for (int row = 1; plain && row <= kFormLines + 1; ++row) {
    cairo_move_to(cr, layout.left, layout.rowTop(row));
    cairo_line_to(cr, layout.right, layout.rowTop(row));
  }
  cairo_stroke(cr);
}

// A row of the table: the line digit heads it, the cells and the label are
// its data.
void drawLine(cairo_t* cr, const CardLayout& layout, const CardFonts& fonts, const Form& form, int line) {
  const double y = layout.baseline(line + 1);
  cairo_tag_begin(cr, "TR", "");
  cairo_set_font_face(cr, fonts.bold.get());
  showCell(cr, "TH", layout.digitCentre, y, std::string(1, static_cast<char>('0' + line)));
  cairo_set_font_face(cr, fonts.book.get());
  for (int column = 1; column <= kFormColumns; ++column) {
    const char cell = form.cell(line, column);
    showCell(cr, "TD", layout.cellCentre[static_cast<std::size_t>(column - 1)], y, glyphText({&cell, 1}));
  }
  cairo_tag_begin(cr, "TD", "");
  showAt(cr, layout.labelLeft, y, glyphText(form.label(line)));
  cairo_tag_end(cr, "TD");
  cairo_tag_end(cr, "TR");
}

// The letters below and the date under the labels.
void drawFooter(cairo_t* cr, const CardLayout& layout, const CardFonts& fonts, std::string_view date) {
  cairo_tag_begin(cr, "TR", "");
  cairo_set_font_face(cr, fonts.bold.get());
  drawLetters(cr, layout, CardLayout::kRows - 1);
  cairo_set_font_face(cr, fonts.book.get());
  // A date longer than a label is set smaller, to stay on the card.
  const std::string dateGlyphs = glyphText(date);
  const double dateWidth = static_cast<double>(date.size()) * layout.advance;
  if (dateWidth > layout.labelWidth) cairo_set_font_size(cr, layout.fontSize * layout.labelWidth / dateWidth);
  cairo_tag_begin(cr, "TD", "");
  showAt(cr, layout.labelLeft, layout.baseline(CardLayout::kRows - 1), dateGlyphs);
  cairo_tag_end(cr, "TD");
  cairo_tag_end(cr, "TR");
}

// One copy of the card, drawn with its top left corner at the origin.
void drawCard(cairo_t* cr, const CardLayout& layout, const CardFonts& fonts, const Form& form, std::string_view date,
              CardContrast contrast) {
  drawGuides(cr, layout, contrast);
  // The text goes in reading order, row by row, so that a reader's copy or
  // a screen reader gives the lines as the text copy has them.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, layout.fontSize);
  cairo_tag_begin(cr, "Table", "");
  cairo_tag_begin(cr, "TR", "");
  cairo_set_font_face(cr, fonts.bold.get());
  drawLetters(cr, layout, 0);
  cairo_tag_begin(cr, "TH", "");
  showAt(cr, layout.labelLeft, layout.baseline(0), "label");
  cairo_tag_end(cr, "TH");
  cairo_tag_end(cr, "TR");
  for (int line = 0; line < kFormLines; ++line) drawLine(cr, layout, fonts, form, line);
  drawFooter(cr, layout, fonts, date);
  cairo_tag_end(cr, "Table");
}

void drawCropMarks(cairo_t* cr, const CardCopy& copy) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, kCropWidth);
  for (const Stroke& mark : cropMarksOf(copy)) {
    cairo_move_to(cr, mark.x0, mark.y0);
    cairo_line_to(cr, mark.x1, mark.y1);
  }
  cairo_stroke(cr);
}

}  // namespace

PageExtent pageExtentOf(CardSize size) {
  switch (size) {
    case CardSize::a4:
      return {210 / 25.4 * 72, 297 / 25.4 * 72};
    case CardSize::letter:
      return {8.5 * 72, 11 * 72};
    case CardSize::large:
      return {297 / 25.4 * 72, 210 / 25.4 * 72};
    case CardSize::card:
      break;
  }
  return kCardExtent;
}

double CardLayout::baseline(int row) const {
  // Digits and capitals stand in the middle of their row.
  constexpr double kCapHeight = 0.73;  // of the font size
  return rowTop(row) + (rowHeight + kCapHeight * fontSize) / 2;
}

CardLayout cardLayout(double advancePerPoint) {
  constexpr double kCharacters = kDigitSlot + kFormColumns * kCellPitch + 5 * kGroupGap + kLabelGap +
                                 static_cast<double>(kLabelLength) + kLabelEnd;
  CardLayout layout;
  layout.advance = (kCardExtent.width - 2 * kMargin) / kCharacters;
  layout.fontSize = layout.advance / advancePerPoint;
  layout.rowHeight = (kCardExtent.height - 2 * kMargin) / CardLayout::kRows;
  layout.top = kMargin;
  layout.left = kMargin;

  const double a = layout.advance;
  layout.digitCentre = layout.left + kDigitSlot * a / 2;
  const double cellsLeft = layout.left + kDigitSlot * a;
  double x = cellsLeft;
  for (int column = 0; column < kFormColumns; ++column) {
    if (column > 0 && column % 5 == 0) {
      layout.ruleX[static_cast<std::size_t>(column / 5 - 1)] = x + kGroupGap * a / 2;
      x += kGroupGap * a;
    }
    layout.cellCentre[static_cast<std::size_t>(column)] = x + kCellPitch * a / 2;
    x += kCellPitch * a;
  }
  layout.labelLeft = x + kLabelGap * a;
  layout.labelWidth = static_cast<double>(kLabelLength) * a;
  layout.right = layout.labelLeft + layout.labelWidth + kLabelEnd * a;
  return layout;
}

PagePlan pagePlan(CardSize size, const CardLayout& layout) {
  PagePlan plan;
  plan.page = pageExtentOf(size);
  if (size == CardSize::card) {
    plan.copies.push_back(CardCopy{});
    return plan;
  }
  if (size == CardSize::large) {
    const double scale = std::min((plan.page.width - 2 * kLargeMargin) / kCardExtent.width,
                                  (plan.page.height - 2 * kLargeMargin) / kCardExtent.height);
    plan.copies.push_back(CardCopy{(plan.page.width - kCardExtent.width * scale) / 2,
                                   (plan.page.height - kCardExtent.height * scale) / 2, scale, false});
    return plan;
  }
  const double reading = kReadingFontSize / layout.fontSize;
  const CardCopy large{(plan.page.width - kCardExtent.width * reading) / 2, kPageMargin, reading, false};
  const CardCopy card{(plan.page.width - kCardExtent.width) / 2, large.y + kCardExtent.height * reading + kPageMargin,
                      1, true};
  plan.copies = {large, card};
  return plan;
}

std::vector<Stroke> cropMarksOf(const CardCopy& copy) {
  const double left = copy.x, top = copy.y;
  const double right = left + kCardExtent.width * copy.scale, bottom = top + kCardExtent.height * copy.scale;
  const double near = kCropGap, far = kCropGap + kCropLength;
  return {
      {left - far, top, left - near, top},         {left, top - far, left, top - near},
      {right + near, top, right + far, top},       {right, top - far, right, top - near},
      {left - far, bottom, left - near, bottom},   {left, bottom + near, left, bottom + far},
      {right + near, bottom, right + far, bottom}, {right, bottom + near, right, bottom + far},
  };
}

namespace {

std::optional<std::string> drawCardPdf(const Form& form, std::string_view date, CardSize size, CardContrast contrast,
                                       std::string& pdf) {
  CardFonts fonts;
  if (auto failure = findCardFont(false, fonts.book)) return failure;
  if (auto failure = findCardFont(true, fonts.bold)) return failure;

  const CardLayout layout = cardLayout(advanceOf(fonts.book.get()));

  const PagePlan plan = pagePlan(size, layout);
  std::string bytes;
  Surface surface{cairo_pdf_surface_create_for_stream(appendToString, &bytes, plan.page.width, plan.page.height)};
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Veradozi form");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "veradozi");
  {
    Context cr{cairo_create(surface.get())};
    cairo_tag_begin(cr.get(), "Document", "");
    for (const CardCopy& copy : plan.copies) {
      if (copy.cropMarks) drawCropMarks(cr.get(), copy);
      cairo_save(cr.get());
      cairo_translate(cr.get(), copy.x, copy.y);
      cairo_scale(cr.get(), copy.scale, copy.scale);
      drawCard(cr.get(), layout, fonts, form, date, contrast);
      cairo_restore(cr.get());
    }
    cairo_tag_end(cr.get(), "Document");
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      return std::string("cannot draw the card: ") + cairo_status_to_string(cairo_status(cr.get()));
    }
  }
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return std::string("cannot make the PDF: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
  }
  pdf = finishedCardPdf(std::move(bytes));
  return std::nullopt;
}

}  // namespace

std::string finishedCardPdf(std::string cairo) {
  // Where the update cannot be added, the card is kept as cairo made it: it
  // is still a whole card, tagged by cairo itself.
  markAsTagged(cairo);
  return cairo;
}

std::optional<Refusal> formCardPdf(const Form& form, std::string_view date, CardSize size, std::string& pdf,
                                   CardContrast contrast) {
  const std::optional<std::string> failure = drawCardPdf(form, date, size, contrast, pdf);
  // Cairo keeps the fonts it has used, and fontconfig its configuration, for
  // the life of the process. Both are given back once the card is made, so
  // that nothing of them is left when the program ends.
  cairo_debug_reset_static_data();
  FcFini();
  if (failure) return Refusal{0, *failure};
  return std::nullopt;
}

}  // namespace veradozi
