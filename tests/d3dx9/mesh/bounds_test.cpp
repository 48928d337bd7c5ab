// Bounding volumes and ray tests: boxes and spheres around strided positions, probes that
// start inside, outside and point away, triangle hits with their barycentrics and distance, and
// D3DXIntersect picking the nearest face of a D3DX box.
#include "mesh_fixture.h"

namespace {

struct PositionAndColour {
  D3DXVECTOR3 p;
  DWORD colour;
};

TEST(Bounds, BoxAndSphereAroundStridedPositions) {
  const PositionAndColour v[4] = {{{1, 0, 0}, 0}, {{-1, 0, 0}, 0}, {{0, 3, 0}, 0}, {{0, 1, -2}, 0}};
  D3DXVECTOR3 low, high, centre;
  float radius = 0;
  ASSERT_EQ(D3DXComputeBoundingBox(&v[0].p, 4, sizeof v[0], &low, &high), D3D_OK);
  EXPECT_EQ(low, D3DXVECTOR3(-1, 0, -2));
  EXPECT_EQ(high, D3DXVECTOR3(1, 3, 0));
  ASSERT_EQ(D3DXComputeBoundingSphere(&v[0].p, 4, sizeof v[0], &centre, &radius), D3D_OK);
  EXPECT_EQ(centre, D3DXVECTOR3(0, 1, -0.5f));  // the mean
  EXPECT_FLOAT_EQ(radius, std::sqrt(4.25f));    // to (0, 3, 0)
  EXPECT_EQ(D3DXComputeBoundingBox(&v[0].p, 0, sizeof v[0], &low, &high), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(&v[0].p, 4, 4, &centre, &radius), D3DERR_INVALIDCALL);  // stride < FLOAT3
}

TEST(Bounds, ProbesMeetWhatLiesAheadOnly) {
  const D3DXVECTOR3 centre(0, 0, 5), low(-1, -1, 4), high(1, 1, 6);
  struct Case {
    D3DXVECTOR3 from, along;
    BOOL hits;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, TRUE},     // straight ahead
      {{0, 0, 0}, {0, 0, -1}, FALSE},   // behind
      {{0, 0, 5}, {1, 0, 0}, TRUE},     // from inside
      {{0, 2, 0}, {0, 0, 1}, FALSE},    // passes beside
      {{0, 0.9f, 0}, {0, 0, 1}, TRUE},  // grazes within
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.y << " " << c.along.z);
    EXPECT_EQ(D3DXSphereBoundProbe(&centre, 1, &c.from, &c.along), c.hits);
    EXPECT_EQ(D3DXBoxBoundProbe(&low, &high, &c.from, &c.along), c.hits);
  }
}

TEST(Bounds, TriangleHitsFromEitherSideWithBarycentrics) {
  const D3DXVECTOR3 p0(0, 0, 2), p1(4, 0, 2), p2(0, 4, 2), from(1, 2, 0), ahead(0, 0, 0.5f), back(0, 0, -1);
  float u = 0, v = 0, dist = 0;
  ASSERT_TRUE(D3DXIntersectTri(&p0, &p1, &p2, &from, &ahead, &u, &v, &dist));
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_FLOAT_EQ(dist, 4.0f);                                                 // in lengths of the direction
  EXPECT_TRUE(D3DXIntersectTri(&p0, &p2, &p1, &from, &ahead, &u, &v, &dist));  // the other winding
  EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &from, &back, &u, &v, &dist));
  const D3DXVECTOR3 outside(3, 3, 0);
  EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &outside, &ahead, &u, &v, &dist));
}

TEST_F(MeshTest, IntersectFindsTheNearestFaceAndListsEveryHit) {
  ID3DXMesh* box = nullptr;
  ASSERT_EQ(D3DXCreateBox(device_, 2, 2, 2, &box, nullptr), D3D_OK);
  Own(box);
  const D3DXVECTOR3 from(0.25f, 0.5f, -5), along(0, 0, 1);
  BOOL hit = FALSE;
  DWORD face = 99, count = 0;
  float u = 0, v = 0, dist = 0;
  ID3DXBuffer* all = nullptr;
  ASSERT_EQ(D3DXIntersect(box, &from, &along, &hit, &face, &u, &v, &dist, &all, &count), D3D_OK);
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(dist, 4.0f);  // the front face at z = -1
  ASSERT_EQ(count, 2u);         // in at the front, out at the back
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->GetBufferSize(), 2 * sizeof(D3DXINTERSECTINFO));
  const auto* hits = static_cast<const D3DXINTERSECTINFO*>(all->GetBufferPointer());
  EXPECT_TRUE((hits[0].FaceIndex == face && hits[0].Dist == dist) ||
              (hits[1].FaceIndex == face && hits[1].Dist == dist));
  EXPECT_FLOAT_EQ(hits[0].Dist + hits[1].Dist, 4.0f + 6.0f);
  all->Release();
  const D3DXVECTOR3 away(0, 0, -1);
  ASSERT_EQ(D3DXIntersect(box, &from, &away, &hit, &face, &u, &v, &dist, &all, &count), D3D_OK);
  EXPECT_FALSE(hit);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(all, nullptr);
  EXPECT_EQ(D3DXIntersect(nullptr, &from, &along, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

}  // namespace
