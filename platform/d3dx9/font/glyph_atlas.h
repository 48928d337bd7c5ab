// Placement of glyph images in square atlas pages: shelves filled left to right, a new
// shelf below when a row is full, a new page when the page is full. Pure bookkeeping; the
// font owns the textures. One texel of padding separates images.
#pragma once

#include <vector>

namespace lumaveil::d3dx9::font {

class ShelfPacker {
 public:
  explicit ShelfPacker(int pageSize) : pageSize_(pageSize) {}

  struct Slot {
    int page, x, y;  // texel origin in the page
  };

  int PageSize() const { return pageSize_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }

  // Reserves w x h texels (each clamped to the page size). Opens a page when needed.
  Slot Allocate(int w, int h);

 private:
  struct Page {
    int shelfY = 0, shelfHeight = 0, cursorX = 0;  // texels
  };
  int pageSize_;
  std::vector<Page> pages_;
};

}  // namespace lumaveil::d3dx9::font
