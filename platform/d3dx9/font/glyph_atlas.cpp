// Shelf packing of glyph images (see glyph_atlas.h).
#include "font/glyph_atlas.h"

#include <algorithm>

namespace lumaveil::d3dx9::font {

ShelfPacker::Slot ShelfPacker::Allocate(int w, int h) {
  w = std::clamp(w, 1, pageSize_);
  h = std::clamp(h, 1, pageSize_);
  if (!pages_.empty()) {
    Page& page = pages_.back();
    const int pageIndex = PageCount() - 1;
    // The current (lowest) shelf, which may grow taller while it is the last one.
    if (page.cursorX + w <= pageSize_ && page.shelfY + h <= pageSize_) {
      Slot slot{pageIndex, page.cursorX, page.shelfY};
      page.cursorX += w + 1;
      page.shelfHeight = std::max(page.shelfHeight, h);
      return slot;
    }
    // A new shelf below it.
    const int nextY = page.shelfY + page.shelfHeight + 1;
    if (nextY + h <= pageSize_) {
      page.shelfY = nextY;
      page.shelfHeight = h;
      page.cursorX = w + 1;
      return Slot{pageIndex, 0, nextY};
    }
  }
  pages_.push_back(Page{0, h, w + 1});
  return Slot{PageCount() - 1, 0, 0};
}

}  // namespace lumaveil::d3dx9::font
