// Swap chains with several back buffers: which counts each swap effect takes at CreateDevice,
// Reset and CreateAdditionalSwapChain, the buffers GetBackBuffer hands out, and how Present
// rotates their contents under FLIP.
#include <set>

#include "device_fixture.h"

namespace {

class BackBuffersTest : public DeviceFixture {
 protected:
  void Fill(IDirect3DSurface9* target, D3DCOLOR color) {
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
  }
  IDirect3DSurface9* BackBuffer(UINT index) {
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, index, D3DBACKBUFFER_TYPE_MONO, &s), D3D_OK);
    return s;
  }
  // The colour of a back buffer's first pixel, read back through system memory.
  uint32_t Held(UINT index) {
    IDirect3DSurface9* s = BackBuffer(index);
    uint32_t first = ReadTarget(device_, s)[0];
    s->Release();
    return first;
  }
  void CreateWith(UINT count, D3DSWAPEFFECT effect) {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS p = Params(4, 4);
    p.BackBufferCount = count;
    p.SwapEffect = effect;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, fake::Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device_),
              D3D_OK);
  }
};

// Every chain takes 0 (as 1) to 3 back buffers, COPY exactly one; a refusal hands back the
// count that can be had. The buffers a chain takes are distinct, numbered 0..n-1.
TEST_F(BackBuffersTest, CountsEachSwapEffectTakesAtEveryCreation) {
  Create(4, 4);
  enum Call { kCreateDevice, kAdditional, kReset };
  for (Call call : {kCreateDevice, kAdditional, kReset}) {
    for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_FLIP, D3DSWAPEFFECT_COPY}) {
      for (UINT count = 0; count <= 4; ++count) {
        SCOPED_TRACE(testing::Message() << "call " << call << ", swap effect " << effect << ", count " << count);
        const UINT most = effect == D3DSWAPEFFECT_COPY ? 1 : 3;
        const bool takes = count <= most;
        D3DPRESENT_PARAMETERS p = Params(4, 4);
        p.BackBufferCount = count;
        p.SwapEffect = effect;
        IDirect3DDevice9* other = nullptr;
        IDirect3DSwapChain9* chain = nullptr;
        HRESULT hr;
        if (call == kCreateDevice) {
          hr = d3d_->CreateDevice(0, D3DDEVTYPE_HAL, fake::Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &other);
        } else if (call == kReset) {
          hr = device_->Reset(&p);
        } else {
          p.hDeviceWindow = fake::SecondWindow();
          hr = device_->CreateAdditionalSwapChain(&p, &chain);
        }
        ASSERT_EQ(hr, takes ? D3D_OK : D3DERR_INVALIDCALL);
        EXPECT_EQ(p.BackBufferCount, takes ? (count ? count : 1) : most);
        if (!takes) {
          EXPECT_EQ(other, nullptr);
          EXPECT_EQ(chain, nullptr);
          continue;
        }
        auto get = [&](UINT index, IDirect3DSurface9** out) {
          if (other) return other->GetBackBuffer(0, index, D3DBACKBUFFER_TYPE_MONO, out);
          if (chain) return chain->GetBackBuffer(index, D3DBACKBUFFER_TYPE_MONO, out);
          return device_->GetBackBuffer(0, index, D3DBACKBUFFER_TYPE_MONO, out);
        };
        std::set<IDirect3DSurface9*> distinct;
        for (UINT i = 0; i < p.BackBufferCount; ++i) {
          IDirect3DSurface9* s = nullptr;
          ASSERT_EQ(get(i, &s), D3D_OK) << "back buffer " << i;
          distinct.insert(s);
          s->Release();
        }
        EXPECT_EQ(distinct.size(), p.BackBufferCount);
        IDirect3DSurface9* beyond = reinterpret_cast<IDirect3DSurface9*>(1);
        EXPECT_EQ(get(p.BackBufferCount, &beyond), D3DERR_INVALIDCALL);
        EXPECT_EQ(beyond, nullptr);
        if (other) EXPECT_EQ(other->Release(), 0u);
        if (chain) EXPECT_EQ(chain->Release(), 0u);
      }
    }
  }
  // The device's table ends on a Reset to COPY's one buffer; back to the device it started as.
  D3DPRESENT_PARAMETERS p = Params(4, 4);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
}

// Render target 0 is back buffer 0 after creation and after Reset; a back buffer other than 0
// held by the application blocks Reset like back buffer 0 does.
TEST_F(BackBuffersTest, RenderTargetZeroIsBackBufferZeroAndHeldBuffersBlockReset) {
  CreateWith(3, D3DSWAPEFFECT_FLIP);
  IDirect3DSurface9* rt = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &rt), D3D_OK);
  IDirect3DSurface9* bb0 = BackBuffer(0);
  EXPECT_EQ(rt, bb0);
  rt->Release();
  bb0->Release();

  IDirect3DSurface9* bb2 = BackBuffer(2);
  D3DPRESENT_PARAMETERS p = Params(4, 4);
  p.BackBufferCount = 2;
  p.SwapEffect = D3DSWAPEFFECT_FLIP;
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  bb2->Release();
  p = Params(4, 4);
  p.BackBufferCount = 2;
  p.SwapEffect = D3DSWAPEFFECT_FLIP;
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  ASSERT_EQ(device_->GetRenderTarget(0, &rt), D3D_OK);
  bb0 = BackBuffer(0);
  EXPECT_EQ(rt, bb0);
  rt->Release();
  bb0->Release();
}

// FLIP: the queue of back buffers and the front buffer turns one place per Present, so back
// buffer 0 is always the least recently presented; the surfaces keep their identity.
TEST_F(BackBuffersTest, FlipRotatesTheQueueThroughTheFrontBuffer) {
  constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
  constexpr uint32_t kZero = 0, kBlack = 0xFF000000;  // the front buffer's first contents, read and shown
  struct Case {
    UINT count;
    std::vector<uint32_t> fill;                   // back buffers 0.. before the first Present
    std::vector<std::vector<uint32_t>> after;     // back buffers 0.. after each Present
    std::vector<uint32_t> shown;                  // the window after each Present
  };
  const Case cases[] = {
      {1, {kRed}, {{kZero}, {kRed}}, {kRed, kBlack}},
      {2, {kRed, kGreen}, {{kGreen, kZero}, {kZero, kRed}, {kRed, kGreen}}, {kRed, kGreen, kBlack}},
      {3,
       {kRed, kGreen, kBlue},
       {{kGreen, kBlue, kZero}, {kBlue, kZero, kRed}, {kZero, kRed, kGreen}, {kRed, kGreen, kBlue}},
       {kRed, kGreen, kBlue, kBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " back buffers");
    TearDown();
    device_ = nullptr;
    d3d_ = nullptr;
    SetUp();
    CreateWith(c.count, D3DSWAPEFFECT_FLIP);
    IDirect3DSurface9* bb0 = BackBuffer(0);
    for (UINT i = 0; i < c.count; ++i) {
      IDirect3DSurface9* s = BackBuffer(i);
      Fill(s, c.fill[i]);
      s->Release();
    }
    ASSERT_EQ(device_->SetRenderTarget(0, bb0), D3D_OK);
    for (size_t n = 0; n < c.after.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "after present " << n + 1);
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      EXPECT_EQ(Pixel(0, 0), c.shown[n]);
      for (UINT i = 0; i < c.count; ++i) EXPECT_EQ(Held(i), c.after[n][i]) << "back buffer " << i;
    }
    // Drawing goes on into the surface bound, which is back buffer 0 whatever it now holds.
    const std::vector<TlVertex> quad = {{-0.5f, -0.5f, 0.5f, 1, 0xFF808080}, {3.5f, -0.5f, 0.5f, 1, 0xFF808080},
                                        {-0.5f, 3.5f, 0.5f, 1, 0xFF808080}};
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    DrawTl(quad);
    EXPECT_EQ(Frame()[0], 0xFF808080u);
    bb0->Release();
  }
}

// DISCARD and COPY present back buffer 0 and leave it as it was (as one buffer always did).
TEST_F(BackBuffersTest, DiscardAndCopyKeepBackBufferZero) {
  for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_COPY}) {
    SCOPED_TRACE(testing::Message() << "swap effect " << effect);
    TearDown();
    device_ = nullptr;
    d3d_ = nullptr;
    SetUp();
    CreateWith(1, effect);
    IDirect3DSurface9* bb0 = BackBuffer(0);
    Fill(bb0, 0xFF102030);
    bb0->Release();
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(Held(0), 0xFF102030u);
  }
}

// An additional chain's buffers rotate on its own Present and leave the device's alone.
TEST_F(BackBuffersTest, AdditionalChainRotatesItsOwnBuffers) {
  Create(4, 4);
  D3DPRESENT_PARAMETERS p = Params(4, 4);
  p.hDeviceWindow = fake::SecondWindow();
  p.BackBufferCount = 2;
  p.SwapEffect = D3DSWAPEFFECT_FLIP;
  IDirect3DSwapChain9* chain = nullptr;
  ASSERT_EQ(device_->CreateAdditionalSwapChain(&p, &chain), D3D_OK);
  IDirect3DSurface9* b0 = nullptr;
  IDirect3DSurface9* b1 = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &b0), D3D_OK);
  ASSERT_EQ(chain->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &b1), D3D_OK);
  Fill(b0, 0xFFFF0000);
  Fill(b1, 0xFF00FF00);
  IDirect3DSurface9* own = BackBuffer(0);
  Fill(own, 0xFF0000FF);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  EXPECT_EQ(fake::Get().second_frame[0], 0xFFFF0000u);
  EXPECT_EQ(ReadTarget(device_, b0)[0], 0xFF00FF00u);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  EXPECT_EQ(fake::Get().second_frame[0], 0xFF00FF00u);
  EXPECT_EQ(ReadTarget(device_, b1)[0], 0xFFFF0000u);  // the frame presented before
  EXPECT_EQ(ReadTarget(device_, own)[0], 0xFF0000FFu);
  own->Release();
  b0->Release();
  b1->Release();
  EXPECT_EQ(chain->Release(), 0u);
}

}  // namespace
