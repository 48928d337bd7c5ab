// Present with source and destination rectangles: COPY chains stretch part of the back buffer
// into part of the client area and leave the rest as it was; other swap effects refuse
// rectangles and dirty regions. Also the swap chain's Present flags and the presentation
// intervals against the caps.
#include <cstdint>
#include <optional>

#include "device_fixture.h"

namespace {

constexpr int kBackWidth = 16, kBackHeight = 8;       // the back buffer
constexpr int kClientWidth = 20, kClientHeight = 10;  // the window's client area
constexpr uint32_t kBefore = 0xFF336699u;             // what the window showed before

// Every back-buffer pixel tells where it came from.
uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x5Au; }

class PresentRectsTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    fake::Get().client.width = kClientWidth;
    fake::Get().client.height = kClientHeight;
  }

  D3DPRESENT_PARAMETERS ChainParams(D3DSWAPEFFECT effect, HWND window = fake::Window()) {
    D3DPRESENT_PARAMETERS p = Params(kBackWidth, kBackHeight);
    p.SwapEffect = effect;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    p.hDeviceWindow = window;
    return p;
  }

  void CreateWith(D3DSWAPEFFECT effect) {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS p = ChainParams(effect);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, fake::Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device_),
              D3D_OK);
  }

  // Fills back buffer 0 of `chain` with `color`, or with Pattern when color is 0.
  static void Fill(IDirect3DSwapChain9* chain, uint32_t color) {
    IDirect3DSurface9* bb = nullptr;
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(bb->LockRect(&lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < kBackHeight; ++y)
      for (int x = 0; x < kBackWidth; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = color ? color : Pattern(x, y);
    bb->UnlockRect();
    bb->Release();
  }

  IDirect3DSwapChain9* Implicit() {
    IDirect3DSwapChain9* chain = nullptr;
    EXPECT_EQ(device_->GetSwapChain(0, &chain), D3D_OK);
    chain->Release();  // the device keeps it
    return chain;
  }
};

// Where a rectangle present shows the back buffer: client pixels in `shown` take back-buffer
// pixel (origin + (client - shown's corner) / zoom); all others keep kBefore.
struct Expect {
  RECT shown;
  int origin_x, origin_y, zoom;
};

void CheckWindow(const std::vector<uint32_t>& frame, int width, int height, const std::optional<Expect>& e) {
  ASSERT_EQ(width, kClientWidth);
  ASSERT_EQ(height, kClientHeight);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t want = kBefore;
      if (e && x >= e->shown.left && x < e->shown.right && y >= e->shown.top && y < e->shown.bottom)
        want = Pattern(e->origin_x + (x - e->shown.left) / e->zoom, e->origin_y + (y - e->shown.top) / e->zoom);
      ASSERT_EQ(frame[size_t(y) * width + x], want) << "client pixel " << x << "," << y;
    }
}

struct RectCase {
  const char* what;
  std::optional<RECT> src, dst;
  HRESULT copy;             // COPY's answer (DISCARD and FLIP refuse every rectangle)
  std::optional<Expect> e;  // what COPY shows when it succeeds
};

const RectCase kRectCases[] = {
    {"whole source into part of the client", std::nullopt, RECT{2, 1, 18, 9}, D3D_OK, Expect{{2, 1, 18, 9}, 0, 0, 1}},
    {"part of the source into the whole client", RECT{4, 2, 14, 7}, std::nullopt, D3D_OK,
     Expect{{0, 0, 20, 10}, 4, 2, 2}},
    {"magnified, both inside", RECT{2, 1, 6, 4}, RECT{4, 2, 12, 8}, D3D_OK, Expect{{4, 2, 12, 8}, 2, 1, 2}},
    {"destination partly outside the client", RECT{0, 0, 4, 3}, RECT{-4, -2, 4, 4}, D3D_OK,
     Expect{{0, 0, 4, 4}, 2, 1, 2}},
    {"source partly outside the back buffer", RECT{12, 4, 20, 12}, RECT{0, 0, 8, 8}, D3D_OK,
     Expect{{0, 0, 8, 8}, 12, 4, 2}},
    {"destination of the widest coordinates", std::nullopt, RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, D3D_OK,
     Expect{{0, 0, 20, 10}, 8, 4, 1000}},  // the client lies at the middle of the stretch
    {"empty destination", RECT{0, 0, 4, 4}, RECT{5, 5, 5, 9}, D3D_OK, std::nullopt},
    {"empty source", RECT{3, 3, 3, 3}, RECT{0, 0, 8, 8}, D3D_OK, std::nullopt},
    {"destination wholly outside", RECT{0, 0, 4, 4}, RECT{30, 0, 40, 5}, D3D_OK, std::nullopt},
    {"inverted destination", RECT{0, 0, 4, 4}, RECT{10, 0, 2, 5}, D3DERR_INVALIDCALL, std::nullopt},
    {"inverted source", RECT{0, 6, 4, 2}, RECT{0, 0, 8, 8}, D3DERR_INVALIDCALL, std::nullopt},
};

TEST_F(PresentRectsTest, RectanglesAgainstEachSwapEffect) {
  for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_COPY, D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_FLIP}) {
    for (const RectCase& c : kRectCases) {
      SCOPED_TRACE(testing::Message() << c.what << ", swap effect " << effect);
      SetUp();
      CreateWith(effect);
      IDirect3DSwapChain9* chain = Implicit();
      Fill(chain, kBefore);
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);  // the window shows kBefore
      Fill(chain, 0);
      const int frames = fake::Get().frames;
      const RECT* src = c.src ? &*c.src : nullptr;
      const RECT* dst = c.dst ? &*c.dst : nullptr;
      const HRESULT want = effect == D3DSWAPEFFECT_COPY ? c.copy : D3DERR_INVALIDCALL;
      ASSERT_EQ(device_->Present(src, dst, nullptr, nullptr), want);
      if (want == D3D_OK) {
        EXPECT_EQ(fake::Get().frames, frames + 1);
        CheckWindow(fake::Get().frame, fake::Get().frame_width, fake::Get().frame_height, c.e);
      } else {
        EXPECT_EQ(fake::Get().frames, frames) << "a refused present shows nothing";
      }
      device_->Release();
      device_ = nullptr;
      d3d_->Release();
      d3d_ = nullptr;
    }
  }
}

// A dirty region is a hint COPY accepts (the whole source rectangle is copied) and the other
// swap effects refuse, like rectangles.
TEST_F(PresentRectsTest, DirtyRegionOnlyWithCopy) {
  struct {
    RGNDATAHEADER header;
    RECT rect;
  } region = {{sizeof(RGNDATAHEADER), 1 /* RDH_RECTANGLES */, 1, sizeof(RECT), {1, 1, 3, 3}}, {1, 1, 3, 3}};
  const RGNDATA* dirty = reinterpret_cast<const RGNDATA*>(&region);
  for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_COPY, D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_FLIP}) {
    SCOPED_TRACE(testing::Message() << "swap effect " << effect);
    SetUp();
    CreateWith(effect);
    Fill(Implicit(), 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, dirty),
              effect == D3DSWAPEFFECT_COPY ? D3D_OK : D3DERR_INVALIDCALL);
    if (effect == D3DSWAPEFFECT_COPY) {
      ASSERT_EQ(fake::Get().frame_width, kBackWidth);
      for (int y = 0; y < kBackHeight; ++y)
        for (int x = 0; x < kBackWidth; ++x) ASSERT_EQ(Pixel(x, y), Pattern(x, y));
    }
    device_->Release();
    device_ = nullptr;
    d3d_->Release();
    d3d_ = nullptr;
  }
}

// When the window lends its memory at the client size, the destination is written there and
// the rest of that memory (what the window shows) is left alone.
TEST_F(PresentRectsTest, IntoLentWindowMemoryOnlyTheDestinationChanges) {
  CreateWith(D3DSWAPEFFECT_COPY);
  Fill(Implicit(), 0);
  fake::Target& t = fake::Get().target;
  t.lend = true;
  t.stride = kClientWidth;
  t.memory.assign(size_t(kClientWidth) * kClientHeight, kBefore);
  const RECT src{2, 1, 6, 4}, dst{4, 2, 12, 8};
  ASSERT_EQ(device_->Present(&src, &dst, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(t.lent, 1);
  CheckWindow(t.memory, kClientWidth, kClientHeight, Expect{dst, 2, 1, 2});
}

// Rectangle presents build on each other: a second present into another part keeps the first.
TEST_F(PresentRectsTest, SuccessivePresentsKeepEarlierParts) {
  CreateWith(D3DSWAPEFFECT_COPY);
  IDirect3DSwapChain9* chain = Implicit();
  Fill(chain, kBefore);
  const RECT all{0, 0, kClientWidth, kClientHeight}, right{10, 0, 20, 8};
  ASSERT_EQ(device_->Present(nullptr, &all, nullptr, nullptr), D3D_OK);
  Fill(chain, 0);
  const RECT src{0, 0, 10, 8};
  ASSERT_EQ(device_->Present(&src, &right, nullptr, nullptr), D3D_OK);
  CheckWindow(fake::Get().frame, fake::Get().frame_width, fake::Get().frame_height, Expect{right, 0, 0, 1});
}

// hDestWindowOverride sends the picture, rectangles and all, to another window, from the
// device and from an additional COPY chain alike.
TEST_F(PresentRectsTest, OverrideWindowTakesTheRectangles) {
  CreateWith(D3DSWAPEFFECT_COPY);
  const RECT src{2, 1, 6, 4}, dst{4, 2, 12, 8};
  D3DPRESENT_PARAMETERS p = ChainParams(D3DSWAPEFFECT_COPY, fake::Window());
  IDirect3DSwapChain9* extra = nullptr;
  ASSERT_EQ(device_->CreateAdditionalSwapChain(&p, &extra), D3D_OK);
  for (IDirect3DSwapChain9* chain : {Implicit(), extra}) {
    SCOPED_TRACE(chain == extra ? "additional chain" : "device");
    fake::Get().second_frame.clear();
    Fill(chain, kBefore);
    ASSERT_EQ(chain->Present(nullptr, nullptr, fake::SecondWindow(), nullptr, 0), D3D_OK);
    Fill(chain, 0);
    const std::vector<uint32_t> first = fake::Get().frame;
    ASSERT_EQ(chain->Present(&src, &dst, fake::SecondWindow(), nullptr, 0), D3D_OK);
    CheckWindow(fake::Get().second_frame, fake::Get().second_width, fake::Get().second_height, Expect{dst, 2, 1, 2});
    EXPECT_EQ(fake::Get().frame, first) << "the device window is untouched";
  }
  extra->Release();
}

TEST_F(PresentRectsTest, SwapChainPresentFlags) {
  const struct {
    DWORD flags;
    HRESULT hr;
  } cases[] = {
      {0, D3D_OK},
      {D3DPRESENT_DONOTWAIT, D3D_OK},  // presenting never waits, so never WASSTILLDRAWING
      {D3DPRESENT_LINEAR_CONTENT, D3D_OK},
      {D3DPRESENT_DONOTWAIT | D3DPRESENT_LINEAR_CONTENT, D3D_OK},
      {0x4, D3DERR_INVALIDCALL},
      {D3DPRESENT_DONOTWAIT | 0x80000000u, D3DERR_INVALIDCALL},
  };
  CreateWith(D3DSWAPEFFECT_COPY);
  D3DPRESENT_PARAMETERS p = ChainParams(D3DSWAPEFFECT_DISCARD, fake::SecondWindow());
  IDirect3DSwapChain9* extra = nullptr;
  ASSERT_EQ(device_->CreateAdditionalSwapChain(&p, &extra), D3D_OK);
  for (IDirect3DSwapChain9* chain : {Implicit(), extra})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (chain == extra ? "additional" : "implicit") << " flags " << c.flags);
      Fill(chain, 0);
      fake::Get().frame.clear();
      fake::Get().second_frame.clear();
      EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, c.flags), c.hr);
      const std::vector<uint32_t>& shown = chain == extra ? fake::Get().second_frame : fake::Get().frame;
      EXPECT_EQ(shown.empty(), c.hr != D3D_OK);
    }
  extra->Release();
}

// Every interval CreateDevice takes is one the caps report (DEFAULT always), and no other.
TEST_F(PresentRectsTest, PresentationIntervalsMatchTheCaps) {
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  D3DCAPS9 caps;
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  for (UINT interval :
       {UINT(D3DPRESENT_INTERVAL_DEFAULT), UINT(D3DPRESENT_INTERVAL_ONE), UINT(D3DPRESENT_INTERVAL_TWO),
        UINT(D3DPRESENT_INTERVAL_THREE), UINT(D3DPRESENT_INTERVAL_FOUR), UINT(D3DPRESENT_INTERVAL_IMMEDIATE)}) {
    SCOPED_TRACE(testing::Message() << "interval " << std::hex << interval);
    D3DPRESENT_PARAMETERS p = ChainParams(D3DSWAPEFFECT_DISCARD);
    p.PresentationInterval = interval;
    IDirect3DDevice9* dev = nullptr;
    const bool reported = interval == D3DPRESENT_INTERVAL_DEFAULT || (caps.PresentationIntervals & interval);
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, fake::Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
              reported ? D3D_OK : D3DERR_INVALIDCALL);
    if (dev) dev->Release();
  }
}

}  // namespace
