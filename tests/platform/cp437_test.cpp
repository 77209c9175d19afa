#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace veradozi {
namespace {

TEST(CodePage437, EveryByteHasAPrintableGlyph) {
  std::set<char32_t> glyphs;
  for (int b = 0; b < 256; ++b) {
    char32_t glyph = glyphOf(static_cast<unsigned char>(b));
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << b << " is a control code";
    glyphs.insert(glyph);
  }
  // Byte 0 and the space share the blank; every other glyph is its own.
  EXPECT_EQ(glyphs.size(), 255u);
}

TEST(CodePage437, KnownGlyphs) {
  EXPECT_EQ(glyphOf('A'), U'A');
  EXPECT_EQ(glyphOf(1), U'\u263A');
  EXPECT_EQ(glyphOf(127), U'\u2302');
  EXPECT_EQ(glyphOf(0x80), U'\u00C7');
  EXPECT_EQ(glyphOf(0xB0), U'\u2591');
  EXPECT_EQ(glyphOf(0xE1), U'\u00DF');
  EXPECT_EQ(glyphOf(0xFF), U'\u00A0');
}

TEST(CodePage437, TypedGlyphsComeBackAsTheirByte) {
  for (int b = 1; b < 256; ++b) {
    auto byte = byteOf(glyphOf(static_cast<unsigned char>(b)));
    ASSERT_TRUE(byte.has_value()) << "byte " << b;
    EXPECT_EQ(*byte, b);
  }
}

TEST(CodePage437, ControlCodesAndForeignCharactersTypeNothing) {
  EXPECT_FALSE(byteOf(U'\x1b'));
  EXPECT_FALSE(byteOf(U'\x7f'));
  EXPECT_FALSE(byteOf(U'\u20AC'));  // the euro sign is not in the code page
  EXPECT_FALSE(byteOf(U'\u4E2D'));
}

}  // namespace
}  // namespace veradozi
