// DrawText layout as a pure function: text, DT_* format, rectangle and font metrics in;
// pen positions of the characters to draw, the text height and the DT_CALCRECT rectangle out.
// Then glyph boxes are cut against a clip rectangle into textured quads.
//
// Coordinates are whole pixels, y down, in 64 bits so that any rectangle and any count are
// safe. Rules (GDI's DrawText):
// - a line's cell top is at the rectangle's top, lines advance by the cell height;
// - without DT_SINGLELINE, "\n", "\r" and "\r\n" each end a line; a final line break does
//   not start an empty line; with DT_SINGLELINE they are ignored (not drawn);
// - pens advance by the integer character advances from the left edge of the line;
// - with DT_EXPANDTABS a tab moves the pen to the next multiple of the tab width (8 average
//   character widths, or bits 8..15 of the format with DT_TABSTOP, which makes those bits
//   a count instead of flags) measured from the line's left edge;
// - DT_WORDBREAK wraps before a word that would pass the right edge, dropping the spaces
//   at the wrap; a word wider than the line stays whole on its own line;
// - DT_CENTER / DT_RIGHT align each line; DT_VCENTER / DT_BOTTOM apply to DT_SINGLELINE;
// - the DT_CALCRECT rectangle keeps the left and top, ends at the bottom of the last line,
//   and for a single line moves the right side to the end of the text (more lines keep it).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumaveil::d3dx9::font {

// Pen advances of characters (Unicode code points) in whole pixels: the font face's, or fixed
// ones in tests.
class CharAdvances {
 public:
  virtual int Advance(char32_t ch) = 0;

 protected:
  ~CharAdvances() = default;
};

struct LayoutMetrics {
  int ascent = 0;                    // baseline below the cell top, pixels
  int lineHeight = 0;                // cell height (ascent + descent), pixels
  int aveCharWidth = 0;              // pixels; tab stops derive from it
  CharAdvances* advances = nullptr;  // pen advance per character, pixels
};

struct PlacedChar {
  int64_t x, baseline;  // pen position on the baseline
  char32_t ch;
};

struct Box64 {
  int64_t left, top, right, bottom;
};

struct LayoutResult {
  int64_t height = 0;  // DrawTextA's return value (before clamping to INT)
  Box64 calcRect{};    // the DT_CALCRECT rectangle
  int64_t lines = 0;
};

// Fills *placed (cleared first; capacity is kept for reuse) with the characters (code points)
// to draw. Line breaks, ignored control characters and expanded tabs are not placed; spaces are.
LayoutResult LayoutText(const char32_t* text, size_t count, const RECT& rect, DWORD format,
                        const LayoutMetrics& metrics, std::vector<PlacedChar>* placed);

// A glyph's image: box relative to the pen on the baseline and its texels in an atlas page.
struct GlyphSprite {
  int left = 0, top = 0, width = 0, height = 0;  // pixels
  int u = 0, v = 0;                              // top-left texel in the page
  int page = -1;                                 // -1: nothing to draw (blank or failed glyph)
};

// A screen rectangle [x0, x1) x [y0, y1) in pixels showing texels [u0, u1) x [v0, v1).
struct Quad {
  int64_t x0, y0, x1, y1;
  int u0, v0, u1, v1;
  int page;
};

// Cuts the sprite placed at pen (x, baseline) against `clip` (half-open). False when
// nothing of it is left.
bool ClipSprite(const GlyphSprite& sprite, int64_t x, int64_t baseline, const Box64& clip, Quad* out);

}  // namespace lumaveil::d3dx9::font
