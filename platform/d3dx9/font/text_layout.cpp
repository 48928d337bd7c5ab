// DrawText layout: line breaking, tab expansion, word wrap and alignment (see text_layout.h).
#include "font/text_layout.h"

#include <algorithm>

namespace lumaveil::d3dx9::font {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

struct Line {
  size_t begin, end;  // range of the characters shown on the line
  int64_t width;      // pen position after its last character, pixels
};

struct Rules {
  bool singleLine, wordBreak, expandTabs;
  int64_t tabWidth;  // pixels, >= 1
  CharAdvances* advances;

  bool IsLineBreak(char32_t c) const { return !singleLine && (c == '\n' || c == '\r'); }
  // Characters that take no room and are never drawn.
  bool IsIgnored(char32_t c) const { return singleLine && (c == '\n' || c == '\r'); }
  bool IsTab(char32_t c) const { return expandTabs && c == '\t'; }
  static bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

  int64_t Advance(char32_t c, int64_t pen) const {
    if (IsIgnored(c)) return pen;
    if (IsTab(c)) return (pen / tabWidth + 1) * tabWidth;
    return pen + advances->Advance(c);
  }
};

int64_t Measure(const char32_t* text, size_t begin, size_t end, const Rules& rules) {
  int64_t pen = 0;
  for (size_t k = begin; k < end; ++k) pen = rules.Advance(text[k], pen);
  return pen;
}

// Splits the hard line [begin, end) into lines no wider than `width` where spaces allow.
void WrapLine(const char32_t* text, size_t begin, size_t end, int64_t width, const Rules& rules,
              std::vector<Line>* lines) {
  size_t lineStart = begin;
  for (;;) {
    int64_t pen = 0;
    size_t breakAt = kNone, resumeAt = kNone;  // end of the line / start of the next at the last space run
    int64_t widthAtBreak = 0;
    size_t k = lineStart;
    bool wrapped = false;
    while (k < end) {
      char32_t c = text[k];
      if (Rules::IsSpace(c)) {
        size_t runStart = k;
        int64_t penAtRun = pen;
        while (k < end && Rules::IsSpace(text[k])) pen = rules.Advance(text[k++], pen);
        // Spaces leading the line are no break opportunity: that would leave it empty.
        if (runStart > lineStart) {
          breakAt = runStart;
          widthAtBreak = penAtRun;
          resumeAt = k;
        }
        continue;
      }
      int64_t next = rules.Advance(c, pen);
      if (next > width && breakAt != kNone) {
        lines->push_back({lineStart, breakAt, widthAtBreak});
        lineStart = resumeAt;
        wrapped = true;
        break;
      }
      pen = next;
      ++k;
    }
    if (!wrapped) {
      lines->push_back({lineStart, end, pen});
      return;
    }
  }
}

}  // namespace

LayoutResult LayoutText(const char32_t* text, size_t count, const RECT& rect, DWORD format,
                        const LayoutMetrics& metrics, std::vector<PlacedChar>* placed) {
  placed->clear();

  // With DT_TABSTOP, bits 8..15 are the tab size in characters, not flags.
  int tabChars = 8;
  if (format & DT_TABSTOP) {
    int bits = static_cast<int>((format >> 8) & 0xFF);
    if (bits) tabChars = bits;
    format &= ~static_cast<DWORD>(0xFF00);
  }
  Rules rules;
  rules.singleLine = format & DT_SINGLELINE;
  rules.wordBreak = (format & DT_WORDBREAK) && !rules.singleLine;
  rules.expandTabs = format & DT_EXPANDTABS;
  rules.tabWidth = std::max<int64_t>(1, static_cast<int64_t>(tabChars) * metrics.aveCharWidth);
  rules.advances = metrics.advances;

  const int64_t rectLeft = rect.left, rectTop = rect.top;
  const int64_t rectWidth = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t rectHeight = static_cast<int64_t>(rect.bottom) - rect.top;

  thread_local std::vector<Line> lines;
  lines.clear();
  size_t i = 0;
  while (i < count) {
    size_t j = i;
    while (j < count && !rules.IsLineBreak(text[j])) ++j;
    if (rules.wordBreak)
      WrapLine(text, i, j, rectWidth, rules, &lines);
    else
      lines.push_back({i, j, Measure(text, i, j, rules)});
    if (j < count && text[j] == '\r' && j + 1 < count && text[j + 1] == '\n') ++j;
    i = j + 1;
  }

  LayoutResult result;
  result.lines = static_cast<int64_t>(lines.size());
  const int64_t textHeight = result.lines * metrics.lineHeight;
  int64_t top = rectTop;
  if (rules.singleLine && (format & DT_VCENTER))
    top = rectTop + (rectHeight - textHeight) / 2;
  else if (rules.singleLine && (format & DT_BOTTOM))
    top = rect.bottom - textHeight;
  result.height = lines.empty() ? 0 : top - rectTop + textHeight;
  result.calcRect = {rectLeft, rectTop, lines.empty() ? rectLeft : rect.right,
                     lines.empty() ? rectTop : top + textHeight};

  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    int64_t x0 = rectLeft;
    if (format & DT_CENTER)
      x0 = rectLeft + (rectWidth - line.width) / 2;
    else if (format & DT_RIGHT)
      x0 = rect.right - line.width;
    if (lines.size() == 1) result.calcRect.right = x0 + line.width;
    const int64_t baseline = top + static_cast<int64_t>(n) * metrics.lineHeight + metrics.ascent;
    int64_t pen = 0;
    for (size_t k = line.begin; k < line.end; ++k) {
      char32_t c = text[k];
      if (!rules.IsIgnored(c) && !rules.IsTab(c)) placed->push_back({x0 + pen, baseline, c});
      pen = rules.Advance(c, pen);
    }
  }
  return result;
}

bool ClipSprite(const GlyphSprite& sprite, int64_t x, int64_t baseline, const Box64& clip, Quad* out) {
  if (sprite.page < 0 || sprite.width <= 0 || sprite.height <= 0) return false;
  const int64_t x0 = x + sprite.left, y0 = baseline + sprite.top;
  const int64_t x1 = x0 + sprite.width, y1 = y0 + sprite.height;
  const int64_t cx0 = std::max(x0, clip.left), cx1 = std::min(x1, clip.right);
  const int64_t cy0 = std::max(y0, clip.top), cy1 = std::min(y1, clip.bottom);
  if (cx0 >= cx1 || cy0 >= cy1) return false;
  // The cut offsets are below the sprite's size, so the texel arithmetic stays in int.
  out->x0 = cx0;
  out->y0 = cy0;
  out->x1 = cx1;
  out->y1 = cy1;
  out->u0 = sprite.u + static_cast<int>(cx0 - x0);
  out->v0 = sprite.v + static_cast<int>(cy0 - y0);
  out->u1 = out->u0 + static_cast<int>(cx1 - cx0);
  out->v1 = out->v0 + static_cast<int>(cy1 - cy0);
  out->page = sprite.page;
  return true;
}

}  // namespace lumaveil::d3dx9::font
