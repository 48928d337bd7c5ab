// Present into window memory the window layer lends (a wider stride than the frame) against
// the copied present, and the kept background: cleared tiles the window still holds from our
// last frame are not written again, everything else is.
#include <random>

#include "device_fixture.h"

namespace {

constexpr uint32_t kMark = 0x00ABCDEFu;  // never a presented pixel (those are opaque)

class PresentTest : public DeviceFixture {
 protected:
  // Clears to `color` and draws one opaque triangle with its corner at (x, y).
  void DrawFrame(IDirect3DDevice9* d, D3DCOLOR color, float x, float y) {
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    const TlVertex v[3] = {{x, y, 0.5f, 1, 0xFF20C040u}, {x + 19, y + 3, 0.5f, 1, 0xFFC02040u},
                           {x + 5, y + 14, 0.5f, 1, 0xFF2040C0u}};
    ASSERT_EQ(d->SetFVF(kTlFvf), D3D_OK);
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(TlVertex)), D3D_OK);
    ASSERT_EQ(d->EndScene(), D3D_OK);
  }

  // Presents the current frame of `d` by copy and returns it.
  std::vector<uint32_t> CopiedFrame(IDirect3DDevice9* d) {
    bool lend = fake::Get().target.lend;
    fake::Get().target.lend = false;
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    fake::Get().target.lend = lend;
    return fake::Get().frame;
  }

  // Presents device_'s frame into the lent memory, which reports holding our last frame as told.
  void PresentDirect(bool holds_last_frame) {
    fake::Target& t = fake::Get().target;
    t.lend = true;
    t.holds_last_frame = holds_last_frame;
    int lent = t.lent;
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(t.lent, lent + 1);
  }

  uint32_t& Memory(int x, int y) { return fake::Get().target.memory[size_t(y) * fake::Get().target.stride + x]; }
};

class PresentSamplesTest : public PresentTest, public testing::WithParamInterface<D3DMULTISAMPLE_TYPE> {};

INSTANTIATE_TEST_SUITE_P(Samples, PresentSamplesTest,
                         testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES));

TEST_P(PresentSamplesTest, IntoWiderWindowMemoryMatchesTheCopiedPresent) {
  const int w = 37, h = 21, stride = 45;
  Create(w, h, GetParam());
  DrawFrame(device_, 0xFF6495ED, 9.5f, 3.25f);
  std::vector<uint32_t> copied = CopiedFrame(device_);
  DrawFrame(device_, 0xFF6495ED, 9.5f, 3.25f);
  fake::Get().target.stride = stride;
  fake::Get().target.memory.assign(size_t(stride) * h, kMark);
  PresentDirect(false);
  EXPECT_EQ(fake::Get().frame, copied);
  for (int y = 0; y < h; ++y)
    for (int x = w; x < stride; ++x) ASSERT_EQ(Memory(x, y), kMark) << "padding " << x << "," << y;
}

// A mark in a background tile stands for memory the device must not have to write again.
TEST_F(PresentTest, HeldBackgroundIsKeptUntilTheColourOrTheDestinationChanges) {
  Create(40, 24);
  fake::Get().target.stride = 48;
  DrawFrame(device_, 0xFF102030, 2, 2);
  PresentDirect(false);
  const int mx = 35, my = 20;  // a tile the triangle never touches
  Memory(mx, my) = kMark;

  DrawFrame(device_, 0xFF102030, 3, 2);
  PresentDirect(true);
  EXPECT_EQ(Memory(mx, my), kMark) << "same colour, window still holds our frame";
  DrawFrame(device_, 0xFF102030, 3, 2);
  PresentDirect(false);
  EXPECT_EQ(Memory(mx, my), 0xFF102030u) << "the window lost our frame";

  Memory(mx, my) = kMark;
  DrawFrame(device_, 0xFF405060, 3, 2);
  PresentDirect(true);
  EXPECT_EQ(Memory(mx, my), 0xFF405060u) << "new clear colour";

  Memory(mx, my) = kMark;
  DrawFrame(device_, 0xFF405060, 3, 2);
  CopiedFrame(device_);
  DrawFrame(device_, 0xFF405060, 3, 2);
  PresentDirect(true);
  EXPECT_EQ(Memory(mx, my), 0xFF405060u) << "a copied present came in between";

  // Reset rebuilds our own copy too.
  Memory(mx, my) = kMark;
  DrawFrame(device_, 0xFF405060, 3, 2);
  CopiedFrame(device_);
  D3DPRESENT_PARAMETERS p = Params(40, 24);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  DrawFrame(device_, 0xFF405060, 3, 2);
  EXPECT_EQ(CopiedFrame(device_)[size_t(my) * 40 + mx], 0xFF405060u) << "copied after Reset";
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  DrawFrame(device_, 0xFF405060, 3, 2);
  PresentDirect(true);
  EXPECT_EQ(Memory(mx, my), 0xFF405060u) << "direct after Reset";
}

// Random frames (two clear colours, a moving triangle, some presented by copy) on one device
// presenting directly and keeping what the window holds, against a device that always copies.
TEST_P(PresentSamplesTest, KeptBackgroundAlwaysShowsTheFullFrame) {
  const int w = 67, h = 45;
  Create(w, h, GetParam());
  IDirect3DDevice9* reference = nullptr;
  D3DPRESENT_PARAMETERS p = Params(w, h, GetParam());
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, fake::Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &reference),
            D3D_OK);
  fake::Get().target.stride = w + 5;
  std::mt19937 rng(7);
  bool window_holds_ours = false;
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    D3DCOLOR color = rng() % 4 ? 0xFF305070 : 0xFF703050;
    float x = float(rng() % 60) - 10, y = float(rng() % 40) - 8;
    DrawFrame(reference, color, x, y);
    std::vector<uint32_t> expected = CopiedFrame(reference);
    DrawFrame(device_, color, x, y);
    if (rng() % 5 == 0) {
      EXPECT_EQ(CopiedFrame(device_), expected);
      window_holds_ours = false;
    } else {
      PresentDirect(window_holds_ours);
      ASSERT_EQ(fake::Get().frame, expected);
      window_holds_ours = true;
    }
  }
  EXPECT_EQ(reference->Release(), 0u);
}

}  // namespace
