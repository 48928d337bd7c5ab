// DrawText layout rules on a synthetic face: every character 10 px wide except ' ' (5 px)
// and 'W' (13 px); ascent 12, cell height 15, average character width 8 (tab stops 64 px).
#include "font/text_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace lumaveil::d3dx9::font {
namespace {

// Advances from a table for U+0000..U+00FF, 20 px beyond.
struct TableAdvances final : CharAdvances {
  std::array<int, 256> table;
  int Advance(char32_t ch) override { return ch < table.size() ? table[ch] : 20; }
};

class TextLayoutTest : public ::testing::Test {
 protected:
  TextLayoutTest() {
    advances_.fill(10);
    advances_[' '] = 5;
    advances_['W'] = 13;
    advances_['\t'] = 7;  // only seen without DT_EXPANDTABS
    metrics_ = {12, 15, 8, &table_};
  }

  // The bytes of `text` as the code points U+0000..U+00FF.
  LayoutResult Layout(const std::string& text, DWORD format, RECT rect = {100, 50, 300, 250}) {
    std::u32string chars(text.begin(), text.end());
    for (size_t i = 0; i < text.size(); ++i) chars[i] = static_cast<unsigned char>(text[i]);
    return LayoutText(chars.data(), chars.size(), rect, format, metrics_, &placed_);
  }

  // "ch@x,baseline" for each placed character, to compare whole layouts at once.
  std::string Placement() const {
    std::string out;
    for (const PlacedChar& p : placed_) {
      if (!out.empty()) out += ' ';
      out += std::string(1, static_cast<char>(p.ch)) + "@" + std::to_string(p.x) + "," + std::to_string(p.baseline);
    }
    return out;
  }

  TableAdvances table_;
  std::array<int, 256>& advances_ = table_.table;
  LayoutMetrics metrics_;
  std::vector<PlacedChar> placed_;
};

TEST_F(TextLayoutTest, CharactersBeyondLatin1AreLaidOutByTheirOwnAdvances) {
  const std::u32string text = U"a\u4E2D\u6587b";  // 10 + 20 + 20 px before the b
  LayoutText(text.data(), text.size(), RECT{0, 0, 200, 50}, 0, metrics_, &placed_);
  ASSERT_EQ(placed_.size(), 4u);
  EXPECT_EQ(placed_[1].ch, U'\u4E2D');
  EXPECT_EQ(placed_[2].x, 30);
  EXPECT_EQ(placed_[3].x, 50);
}

TEST_F(TextLayoutTest, LinesStartAtTheRectangleAndAdvanceByTheCellHeight) {
  struct Case {
    const char* text;
    DWORD format;
    const char* placement;
    int64_t lines, height;
  };
  const Case cases[] = {
      {"aW b", DT_LEFT | DT_TOP, "a@100,62 W@110,62  @123,62 b@128,62", 1, 15},
      {"a\nb", 0, "a@100,62 b@100,77", 2, 30},
      {"a\r\nb", 0, "a@100,62 b@100,77", 2, 30},  // CR LF is one break
      {"a\rb", 0, "a@100,62 b@100,77", 2, 30},    // so is a lone CR
      {"a\n\nb", 0, "a@100,62 b@100,92", 3, 45},  // an empty line in between
      {"a\n\r\nb", 0, "a@100,62 b@100,92", 3, 45},
      {"a\n", 0, "a@100,62", 1, 15},  // a final break opens no line
      {"\n", 0, "", 1, 15},
      {"", 0, "", 0, 0},
      {"a\r\nb", DT_SINGLELINE, "a@100,62 b@110,62", 1, 15},  // breaks are ignored
      {"a\tb", 0, "a@100,62 \t@110,62 b@117,62", 1, 15},      // unexpanded tab: a glyph
  };
  for (const Case& c : cases) {
    LayoutResult r = Layout(c.text, c.format);
    EXPECT_EQ(Placement(), c.placement) << '"' << c.text << '"';
    EXPECT_EQ(r.lines, c.lines) << '"' << c.text << '"';
    EXPECT_EQ(r.height, c.height) << '"' << c.text << '"';
  }
}

TEST_F(TextLayoutTest, TabsStopAtMultiplesOfEightAverageWidthsFromTheLeft) {
  struct Case {
    const char* text;
    DWORD format;
    const char* placement;
  };
  const Case cases[] = {
      {"a\tb", DT_EXPANDTABS, "a@100,62 b@164,62"},
      {"\tb", DT_EXPANDTABS, "b@164,62"},  // a tab at 0 goes to the next stop
      {"a\t\tb", DT_EXPANDTABS, "a@100,62 b@228,62"},
      {"aaaaaa\tb", DT_EXPANDTABS, "a@100,62 a@110,62 a@120,62 a@130,62 a@140,62 a@150,62 b@164,62"},
      {"a\n\tb", DT_EXPANDTABS, "a@100,62 b@164,77"},                        // measured from each line's left
      {"a\tb", DT_EXPANDTABS | DT_TABSTOP | (4 << 8), "a@100,62 b@132,62"},  // tab size 4 characters
  };
  for (const Case& c : cases) {
    Layout(c.text, c.format);
    EXPECT_EQ(Placement(), c.placement) << '"' << c.text << '"';
  }
  // A pen exactly on a stop moves on to the next one.
  advances_['a'] = 64;
  Layout("a\tb", DT_EXPANDTABS);
  EXPECT_EQ(Placement(), "a@100,62 b@228,62");
}

TEST_F(TextLayoutTest, AlignmentAndCalcRect) {
  struct Case {
    DWORD format;
    RECT rect;
    const char* placement;
    Box64 calcRect;
    int64_t height;
  };
  // "ab\nWWW": line widths 20 and 39 in a 200 x 200 rectangle. Two lines keep the
  // rectangle's width in DT_CALCRECT; one line ends it at the end of the text.
  const Case cases[] = {
      {DT_LEFT, {100, 50, 300, 250}, "a@100,62 b@110,62 W@100,77 W@113,77 W@126,77", {100, 50, 300, 80}, 30},
      {DT_CENTER, {100, 50, 300, 250}, "a@190,62 b@200,62 W@180,77 W@193,77 W@206,77", {100, 50, 300, 80}, 30},
      {DT_RIGHT, {100, 50, 300, 250}, "a@280,62 b@290,62 W@261,77 W@274,77 W@287,77", {100, 50, 300, 80}, 30},
      // Vertical alignment needs DT_SINGLELINE; without it the text stays at the top.
      {DT_VCENTER, {100, 50, 300, 250}, "a@100,62 b@110,62 W@100,77 W@113,77 W@126,77", {100, 50, 300, 80}, 30},
      {DT_BOTTOM, {100, 50, 300, 250}, "a@100,62 b@110,62 W@100,77 W@113,77 W@126,77", {100, 50, 300, 80}, 30},
      // Single line: (200 - 15) / 2 = 92 below the top; the height counts from the top.
      {DT_SINGLELINE | DT_VCENTER,
       {100, 50, 300, 250},
       "a@100,154 b@110,154 W@120,154 W@133,154 W@146,154",
       {100, 50, 159, 157},
       107},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT,
       {100, 50, 300, 250},
       "a@241,247 b@251,247 W@261,247 W@274,247 W@287,247",
       {100, 50, 300, 250},
       200},
  };
  for (const Case& c : cases) {
    LayoutResult r = Layout("ab\nWWW", c.format, c.rect);
    EXPECT_EQ(Placement(), c.placement) << "format " << c.format;
    EXPECT_EQ(r.calcRect.left, c.calcRect.left) << "format " << c.format;
    EXPECT_EQ(r.calcRect.top, c.calcRect.top) << "format " << c.format;
    EXPECT_EQ(r.calcRect.right, c.calcRect.right) << "format " << c.format;
    EXPECT_EQ(r.calcRect.bottom, c.calcRect.bottom) << "format " << c.format;
    EXPECT_EQ(r.height, c.height) << "format " << c.format;
  }
  // Centring an odd remainder truncates, as integer division does.
  LayoutResult r = Layout("a", DT_CENTER, {0, 0, 15, 15});
  EXPECT_EQ(Placement(), "a@2,12");
  EXPECT_EQ(r.calcRect.right, 12);
  // No text: an empty rectangle at the top left.
  r = Layout("", 0, {10, 20, 30, 40});
  EXPECT_EQ(r.calcRect.right, 10);
  EXPECT_EQ(r.calcRect.bottom, 20);
}

TEST_F(TextLayoutTest, WordBreakWrapsBeforeTheWordThatPassesTheRightEdge) {
  struct Case {
    const char* text;
    LONG width;
    const char* placement;
    int64_t lines, right;  // DT_CALCRECT right: the text's end for one line, else the rectangle's
  };
  const Case cases[] = {
      // "aa bb" is 45 wide; the second space run and "cc" would end at 70.
      {"aa bb cc", 69, "a@0,12 a@10,12  @20,12 b@25,12 b@35,12 c@0,27 c@10,27", 2, 69},
      {"aa bb cc", 70, "a@0,12 a@10,12  @20,12 b@25,12 b@35,12  @45,12 c@50,12 c@60,12", 1, 70},
      {"aa   bb", 30, "a@0,12 a@10,12 b@0,27 b@10,27", 2, 30},                           // the spaces at the wrap go
      {"aaaaa bb", 30, "a@0,12 a@10,12 a@20,12 a@30,12 a@40,12 b@0,27 b@10,27", 2, 30},  // a long word stays whole
      {"  aa", 15, " @0,12  @5,12 a@10,12 a@20,12", 1, 30},   // leading spaces are no break opportunity
      {"aa bb", -5, "a@0,12 a@10,12 b@0,27 b@10,27", 2, -5},  // inverted rectangle: a word per line
      {"aa\nbb cc", 44, "a@0,12 a@10,12 b@0,27 b@10,27 c@0,42 c@10,42", 3, 44},
  };
  for (const Case& c : cases) {
    LayoutResult r = Layout(c.text, DT_WORDBREAK, {0, 0, c.width, 100});
    EXPECT_EQ(Placement(), c.placement) << '"' << c.text << "\" in " << c.width;
    EXPECT_EQ(r.lines, c.lines) << '"' << c.text << "\" in " << c.width;
    EXPECT_EQ(r.calcRect.right, c.right) << '"' << c.text << "\" in " << c.width;
  }
  // DT_SINGLELINE turns word breaking off.
  LayoutResult r = Layout("aa bb cc", DT_WORDBREAK | DT_SINGLELINE, {0, 0, 30, 100});
  EXPECT_EQ(r.lines, 1);
}

TEST_F(TextLayoutTest, ExtremeRectanglesAndBytesStayInRange) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const RECT rects[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {0, 0, 0, 0}};
  const DWORD formats[] = {0, DT_CENTER | DT_SINGLELINE | DT_VCENTER, DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS,
                           DT_BOTTOM | DT_SINGLELINE | DT_RIGHT};
  for (const RECT& rect : rects) {
    for (DWORD format : formats) {
      LayoutResult r = Layout(all, format, rect);
      EXPECT_GE(r.lines, 1);
      for (const PlacedChar& p : placed_) {
        EXPECT_GT(p.x, int64_t{INT_MIN} * 2);
        EXPECT_LT(p.x, int64_t{INT_MAX} * 2);
      }
    }
  }
}

TEST(ClipSpriteTest, CutsAtTheClipEdgesAndMovesTheTexelsWithThem) {
  const GlyphSprite sprite{1, -9, 7, 9, 40, 20, 0};  // 7 x 9 image at texel (40, 20), page 0
  const Box64 clip = {10, 10, 20, 20};
  struct Case {
    int64_t x, baseline;
    bool visible;
    Quad quad;
  };
  const Case cases[] = {
      {11, 14, true, {12, 10, 19, 14, 40, 25, 47, 29, 0}},  // top 5 rows cut
      {5, 25, true, {10, 16, 13, 20, 44, 20, 47, 24, 0}},   // left 4 columns and bottom 5 rows cut
      {15, 19, true, {16, 10, 20, 19, 40, 20, 44, 29, 0}},  // right 3 columns cut
      {2, 19, false, {}},                                   // ends exactly at the left edge
      {15, 40, false, {}},                                  // below
  };
  for (const Case& c : cases) {
    Quad q{};
    ASSERT_EQ(ClipSprite(sprite, c.x, c.baseline, clip, &q), c.visible) << c.x << "," << c.baseline;
    if (!c.visible) continue;
    EXPECT_EQ(q.x0, c.quad.x0);
    EXPECT_EQ(q.y0, c.quad.y0);
    EXPECT_EQ(q.x1, c.quad.x1);
    EXPECT_EQ(q.y1, c.quad.y1);
    EXPECT_EQ(q.u0, c.quad.u0);
    EXPECT_EQ(q.v0, c.quad.v0);
    EXPECT_EQ(q.u1, c.quad.u1);
    EXPECT_EQ(q.v1, c.quad.v1);
  }
  Quad q;
  EXPECT_FALSE(ClipSprite(GlyphSprite{}, 15, 15, clip, &q));  // blank glyph: nothing to draw
}

}  // namespace
}  // namespace lumaveil::d3dx9::font
