// Shelf packing: images never overlap, stay inside their page and open new pages when full.
#include "font/glyph_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumaveil::d3dx9::font {
namespace {

struct Placed {
  ShelfPacker::Slot slot;
  int w, h;
};

bool Overlap(const Placed& a, const Placed& b) {
  return a.slot.page == b.slot.page && a.slot.x < b.slot.x + b.w && b.slot.x < a.slot.x + a.w &&
         a.slot.y < b.slot.y + b.h && b.slot.y < a.slot.y + a.h;
}

TEST(ShelfPackerTest, MixedSizesFillPagesWithoutOverlap) {
  ShelfPacker packer(64);
  std::vector<Placed> placed;
  for (int i = 0; i < 200; ++i) {
    int w = 3 + (i * 7) % 13, h = 5 + (i * 5) % 11;  // 3..15 x 5..15, in no particular order
    placed.push_back({packer.Allocate(w, h), w, h});
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    ASSERT_GE(p.slot.x, 0);
    ASSERT_GE(p.slot.y, 0);
    ASSERT_LE(p.slot.x + p.w, 64) << i;
    ASSERT_LE(p.slot.y + p.h, 64) << i;
    for (size_t j = 0; j < i; ++j) ASSERT_FALSE(Overlap(p, placed[j])) << i << " overlaps " << j;
  }
  EXPECT_GT(packer.PageCount(), 1);
  EXPECT_EQ(placed.back().slot.page, packer.PageCount() - 1);
}

TEST(ShelfPackerTest, ImagesLargerThanAPageTakeAWholePage) {
  ShelfPacker packer(32);
  ShelfPacker::Slot a = packer.Allocate(10, 10);
  ShelfPacker::Slot b = packer.Allocate(100, 40);  // clamped to 32 x 32
  ShelfPacker::Slot c = packer.Allocate(10, 10);
  EXPECT_EQ(a.page, 0);
  EXPECT_EQ(b.page, 1);
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.y, 0);
  EXPECT_EQ(c.page, 2);
}

}  // namespace
}  // namespace lumaveil::d3dx9::font
