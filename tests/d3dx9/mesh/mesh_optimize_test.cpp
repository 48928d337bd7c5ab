// Optimize and OptimizeInplace: faces sorted into subsets, the attribute table built, unused
// vertices dropped, and the remaps that say where everything went.
#include "mesh_fixture.h"

namespace {

constexpr DWORD kNone = 0xFFFFFFFF;

struct Position {
  float x, y, z;
};

// Four separate triangles over 13 vertices (vertex 12 unused), attributes 2, 0, 2, 1.
class OptimizeTest : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    ASSERT_EQ(D3DXCreateMeshFVF(4, 13, D3DXMESH_MANAGED, D3DFVF_XYZ, device_, &mesh_), D3D_OK);
    Own(mesh_);
    std::vector<Position> vertices;
    for (int i = 0; i < 13; ++i) vertices.push_back({float(i), float(i % 2), 0});
    Fill(mesh_, vertices, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {2, 0, 2, 1});
  }
  ID3DXMesh* mesh_ = nullptr;
};

TEST_F(OptimizeTest, AttributeSortBuildsTheTableAndCompacts) {
  std::vector<DWORD> faceRemap(4);
  ID3DXBuffer* vertexRemap = nullptr;
  ASSERT_EQ(mesh_->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, faceRemap.data(), &vertexRemap), D3D_OK);
  EXPECT_EQ(faceRemap, (std::vector<DWORD>{1, 3, 0, 2}));  // stable within attribute 2
  EXPECT_EQ(Attributes(mesh_), (std::vector<DWORD>{0, 1, 2, 2}));
  EXPECT_EQ(mesh_->GetNumVertices(), 12u);  // vertex 12 was unused
  ASSERT_NE(vertexRemap, nullptr);
  ASSERT_EQ(vertexRemap->GetBufferSize(), 12 * sizeof(DWORD));
  EXPECT_EQ(static_cast<DWORD*>(vertexRemap->GetBufferPointer())[11], 11u);
  vertexRemap->Release();
  EXPECT_EQ(Indices(mesh_), (std::vector<DWORD>{3, 4, 5, 9, 10, 11, 0, 1, 2, 6, 7, 8}));
  const auto table = Table(mesh_);
  ASSERT_EQ(table.size(), 3u);
  const DWORD expected[3][5] = {{0, 0, 1, 3, 3}, {1, 1, 1, 9, 3}, {2, 2, 2, 0, 9}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table[i].AttribId, expected[i][0]) << i;
    EXPECT_EQ(table[i].FaceStart, expected[i][1]) << i;
    EXPECT_EQ(table[i].FaceCount, expected[i][2]) << i;
    EXPECT_EQ(table[i].VertexStart, expected[i][3]) << i;
    EXPECT_EQ(table[i].VertexCount, expected[i][4]) << i;
  }
  EXPECT_EQ(Vertices<Position>(mesh_)[11].x, 11.0f);
}

TEST_F(OptimizeTest, CompactAloneKeepsTheFaceOrderAndRenumbersPastAGap) {
  Fill(mesh_, std::vector<Position>(13, Position{0, 0, 0}), {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}, {2, 0, 2, 1});
  ASSERT_EQ(mesh_->OptimizeInplace(D3DXMESHOPT_COMPACT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(mesh_->GetNumVertices(), 12u);
  EXPECT_EQ(Indices(mesh_), (std::vector<DWORD>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(Attributes(mesh_), (std::vector<DWORD>{2, 0, 2, 1}));
  EXPECT_TRUE(Table(mesh_).empty());
}

TEST_F(OptimizeTest, AdjacencyFollowsTheFaces) {
  // Faces 0 and 2 marked as neighbours; after the sort they are faces 2 and 3.
  const std::vector<DWORD> in = {kNone, kNone, 2, kNone, kNone, kNone, 0, kNone, kNone, kNone, kNone, kNone};
  std::vector<DWORD> out(12);
  ASSERT_EQ(mesh_->OptimizeInplace(D3DXMESHOPT_ATTRSORT, in.data(), out.data(), nullptr, nullptr), D3D_OK);
  EXPECT_EQ(out, (std::vector<DWORD>{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 3, 2, kNone, kNone}));
}

TEST_F(OptimizeTest, OptimizeLeavesTheSourceAndTakesNewOptions) {
  ID3DXMesh* optimized = nullptr;
  ASSERT_EQ(mesh_->Optimize(D3DXMESHOPT_ATTRSORT | D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, nullptr, nullptr, nullptr,
                            nullptr, &optimized),
            D3D_OK);
  Own(optimized);
  EXPECT_EQ(optimized->GetOptions(), DWORD(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT));
  EXPECT_EQ(Table(optimized).size(), 3u);
  EXPECT_EQ(Attributes(optimized), (std::vector<DWORD>{0, 1, 2, 2}));
  EXPECT_EQ(Attributes(mesh_), (std::vector<DWORD>{2, 0, 2, 1}));
  EXPECT_TRUE(Table(mesh_).empty());
  EXPECT_EQ(mesh_->GetNumVertices(), 13u);
}

TEST_F(OptimizeTest, RefusesBadFlagsLockedAttributesAndIndicesPastTheVertices) {
  EXPECT_EQ(mesh_->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER, nullptr, nullptr, nullptr,
                                   nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh_->OptimizeInplace(0x1, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  DWORD* ids = nullptr;
  ASSERT_EQ(mesh_->LockAttributeBuffer(0, &ids), D3D_OK);
  EXPECT_EQ(mesh_->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  mesh_->UnlockAttributeBuffer();
  Fill(mesh_, std::vector<Position>(13, Position{0, 0, 0}), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4000});
  EXPECT_EQ(mesh_->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3DXERR_INVALIDMESH);
  ID3DXMesh* optimized = reinterpret_cast<ID3DXMesh*>(1);
  EXPECT_EQ(mesh_->Optimize(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr, &optimized), D3DXERR_INVALIDMESH);
  EXPECT_EQ(optimized, nullptr);
}

}  // namespace

namespace {

// Vertices fetched per triangle with a FIFO cache of `size` entries (the miss ratio).
double MissRatio(const std::vector<DWORD>& indices, size_t size) {
  std::vector<DWORD> fifo;
  size_t misses = 0;
  for (DWORD v : indices) {
    if (std::find(fifo.begin(), fifo.end(), v) != fifo.end()) continue;
    ++misses;
    fifo.push_back(v);
    if (fifo.size() > size) fifo.erase(fifo.begin());
  }
  return double(misses) / double(indices.size() / 3);
}

// A 24 x 24 grid of quads whose faces come in a scrambled order, in two subsets (left and right
// halves): VERTEXCACHE keeps each subset's faces, orders them for the cache and numbers the
// vertices by first use.
TEST_F(MeshTest, VertexCacheOrderCutsTheMissesAndKeepsEveryFace) {
  constexpr DWORD kSide = 24, kFaces = kSide * kSide * 2, kVertices = (kSide + 1) * (kSide + 1);
  std::vector<DWORD> grid, attributes;
  for (DWORD y = 0; y < kSide; ++y)
    for (DWORD x = 0; x < kSide; ++x) {
      const DWORD a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, d = c + 1;
      grid.insert(grid.end(), {a, b, c, c, b, d});
      attributes.insert(attributes.end(), 2, x < kSide / 2 ? 0 : 1);
    }
  // Scrambled: face f goes to (f * 7919) mod kFaces (7919 is prime, so this is a permutation).
  std::vector<DWORD> scrambled(grid.size()), scrambled_attributes(kFaces);
  for (DWORD f = 0; f < kFaces; ++f) {
    const DWORD to = DWORD((uint64_t(f) * 7919) % kFaces);
    std::copy_n(grid.begin() + f * 3, 3, scrambled.begin() + to * 3);
    scrambled_attributes[to] = attributes[f];
  }
  std::vector<Position> vertices;
  for (DWORD v = 0; v < kVertices; ++v) vertices.push_back({float(v % (kSide + 1)), float(v / (kSide + 1)), 0});
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(kFaces, kVertices, D3DXMESH_MANAGED | D3DXMESH_32BIT, D3DFVF_XYZ, device_, &mesh),
            D3D_OK);
  Own(mesh);
  Fill(mesh, vertices, scrambled, scrambled_attributes);
  const double before = MissRatio(scrambled, 16);

  std::vector<DWORD> face_remap(kFaces);
  ID3DXBuffer* vertex_remap = nullptr;
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, face_remap.data(), &vertex_remap), D3D_OK);
  const std::vector<DWORD> indices = Indices(mesh);
  const double after = MissRatio(indices, 16);
  EXPECT_GT(before, 1.5);
  EXPECT_LT(after, 0.8) << "from " << before;
  // Every face is still there: new face f is old face face_remap[f], through the vertex remap.
  ASSERT_NE(vertex_remap, nullptr);
  const DWORD* old_vertex = static_cast<const DWORD*>(vertex_remap->GetBufferPointer());
  std::vector<bool> seen(kFaces, false);
  for (DWORD f = 0; f < kFaces; ++f) {
    const DWORD old = face_remap[f];
    ASSERT_LT(old, kFaces);
    EXPECT_FALSE(seen[old]);
    seen[old] = true;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(old_vertex[indices[f * 3 + c]], scrambled[old * 3 + c]);
  }
  vertex_remap->Release();
  // Vertices by first use; the subsets stay sorted.
  DWORD next = 0;
  for (DWORD i : indices) {
    ASSERT_LE(i, next);
    if (i == next) ++next;
  }
  const std::vector<DWORD> sorted = Attributes(mesh);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  EXPECT_EQ(Table(mesh).size(), 2u);
}

}  // namespace
