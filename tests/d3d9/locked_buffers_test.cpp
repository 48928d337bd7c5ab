// Draws while a vertex or index buffer is locked: the lock hands out the buffer's own memory,
// so the draw reads what the buffer holds at that moment, written through the lock included.
#include "device_fixture.h"

namespace {

using LockedBuffersTest = DeviceFixture;

TEST_F(LockedBuffersTest, DrawsReadTheLockedBuffersCurrentContents) {
  Create(8, 8);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  ASSERT_EQ(device_->SetFVF(kTlFvf), D3D_OK);
  // The target's corners: triangle 0-1-2 covers the pixel centre (1,1), triangle 1-3-2 (6,6).
  TlVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000},
                      {7.5f, -0.5f, 0.5f, 1, 0xFFFF0000},
                      {-0.5f, 7.5f, 0.5f, 1, 0xFFFF0000},
                      {7.5f, 7.5f, 0.5f, 1, 0xFFFF0000}};
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb, nullptr),
            D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                                       nullptr),
            D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, vb, 0, sizeof(TlVertex)), D3D_OK);
  ASSERT_EQ(device_->SetIndices(ib), D3D_OK);

  void* vertices = nullptr;
  void* indices = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &vertices, 0), D3D_OK);
  std::memcpy(vertices, quad, sizeof quad);  // written through the lock, drawn before Unlock
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  EXPECT_EQ(Frame()[1 * 8 + 1], 0xFFFF0000u);
  EXPECT_EQ(Pixel(6, 6), 0xFF000000u);

  // Both buffers locked, the vertices turned green and triangle 1-3-2 indexed through the
  // locks since the last draw.
  ASSERT_EQ(ib->Lock(0, 0, &indices, 0), D3D_OK);
  const uint16_t order[6] = {1, 3, 2, 0, 1, 2};
  std::memcpy(indices, order, sizeof order);
  for (TlVertex& v : quad) v.color = 0xFF00FF00;
  std::memcpy(vertices, quad, sizeof quad);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);
  EXPECT_EQ(Frame()[6 * 8 + 6], 0xFF00FF00u);
  EXPECT_EQ(Pixel(1, 1), 0xFF000000u);

  // Still locked, a draw past either buffer's end is refused.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 4, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(ib->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

}  // namespace
