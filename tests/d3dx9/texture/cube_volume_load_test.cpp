// D3DXCreateCubeTextureFromFile[Ex]* and D3DXCreateVolumeTextureFromFile[Ex]* on the real
// software device: faces and slices where the file puts them, the levels the file lacks box
// filtered, a format the device refuses converted, the Ex requests, D3DXFilterTexture on cube
// and volume textures, the W names, and errors without a texture.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dds_builder.h"
#include "tests/support/headless_window_and_device.h"
#include "win32_text.h"

namespace {

class CubeVolumeLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(headless_.Create(32, 32, false)); }
  void TearDown() override {
    for (const std::string& f : files_) std::filesystem::remove(f);
    headless_.Release();
  }
  std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    files_.push_back(path);
    return path;
  }
  HeadlessWindowAndDevice headless_;
  std::vector<std::string> files_;
};

uint32_t Word(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

TEST_F(CubeVolumeLoadTest, CubeFacesLandOnTheirFaces) {
  DdsBuilder dds;  // 2x2 A8R8G8B8, every texel of face f is 0xFF0000F0 + f
  dds.width = dds.height = 2;
  dds.masks(0x41, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  dds.caps2 = 0x200 | 0xFC00;
  for (uint32_t f = 0; f < 6; ++f)
    for (int t = 0; t < 4; ++t) {
      uint32_t v = 0xFF0000F0u + f;
      dds.payload.insert(dds.payload.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    }
  const std::string path = Write("lumaveil_cube_\xC3\xA9.dds", dds.bytes());
  for (bool wide : {false, true}) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(wide
                  ? D3DXCreateCubeTextureFromFileW(headless_.device, lumaveil::win32::WideFromUtf8(path).c_str(), &cube)
                  : D3DXCreateCubeTextureFromFileA(headless_.device, path.c_str(), &cube),
              D3D_OK);
    EXPECT_EQ(cube->GetLevelCount(), 2u);  // the full chain, level 1 filtered from the stored one
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(cube->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    for (int f = 0; f < 6; ++f) {
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      EXPECT_EQ(Word(static_cast<uint8_t*>(lr.pBits) + lr.Pitch + 4), 0xFF0000F0u + f) << f;
      cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
      ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      EXPECT_EQ(Word(lr.pBits), 0xFF0000F0u + f) << f;
      cube->UnlockRect(D3DCUBEMAP_FACES(f), 1);
    }
    cube->Release();
  }
}

TEST_F(CubeVolumeLoadTest, VolumeSlicesAndAFormatTheDeviceRefuses) {
  // 4x4x2 DXT1: slice 0 solid red, slice 1 solid blue (colour0 = colour1, all indices 0).
  DdsBuilder dds;
  dds.fourcc_format(fourcc('D', 'X', 'T', '1'));
  dds.flags |= 0x800000;
  dds.caps2 = 0x200000;
  dds.depth = 2;
  const uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, blue[8] = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  dds.payload.assign(red, red + 8);
  dds.payload.insert(dds.payload.end(), blue, blue + 8);
  const std::string path = Write("lumaveil_volume.dds", dds.bytes());
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(D3DXCreateVolumeTextureFromFileA(headless_.device, path.c_str(), &volume), D3D_OK);
  D3DVOLUME_DESC desc{};
  ASSERT_EQ(volume->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);  // volumes of DXT blocks are not created: converted
  EXPECT_EQ(desc.Depth, 2u);
  D3DLOCKED_BOX box{};
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint8_t* bits = static_cast<const uint8_t*>(box.pBits);
  EXPECT_EQ(Word(bits + 3 * box.RowPitch + 12), 0xFFFF0000u);
  EXPECT_EQ(Word(bits + box.SlicePitch + box.RowPitch + 4), 0xFF0000FFu);
  volume->UnlockBox(0);
  // The full chain of 4x4x2: 2x2x1 and 1x1x1, each texel the mean of a red and a blue one.
  ASSERT_EQ(volume->GetLevelCount(), 3u);
  for (UINT level : {1u, 2u}) {
    ASSERT_EQ(volume->LockBox(level, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(Word(box.pBits), 0xFF800080u) << level;
    volume->UnlockBox(level);
  }
  volume->Release();
}

// A 4x4 A8R8G8B8 cube of one level (each face's texels 0xFF, face, 16 * y, 16 * x) and a
// 4x2x2 volume of one level (texels 0xFF, 0x40 * z, 0x20 * y, 0x10 * x).
std::vector<uint8_t> Texels(uint32_t w, uint32_t h, uint32_t d, uint32_t (*texel)(uint32_t, uint32_t, uint32_t)) {
  std::vector<uint8_t> out;
  for (uint32_t z = 0; z < d; ++z)
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t v = texel(x, y, z);
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
      }
  return out;
}

TEST_F(CubeVolumeLoadTest, ExRequestsLevelsFormatsAndColourKey) {
  DdsBuilder cube;
  cube.masks(0x41, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  cube.caps2 = 0x200 | 0xFC00;
  for (uint32_t f = 0; f < 6; ++f) {
    std::vector<uint8_t> face =
        Texels(4, 4, 1, [](uint32_t x, uint32_t y, uint32_t) { return 0xFF000000u | y << 12 | x << 4; });
    for (size_t i = 0; i < face.size(); i += 4) face[i + 2] = uint8_t(f);
    cube.payload.insert(cube.payload.end(), face.begin(), face.end());
  }
  DdsBuilder volume;
  volume.width = 4;
  volume.height = 2;
  volume.depth = 2;
  volume.flags |= 0x800000;
  volume.caps2 = 0x200000;
  volume.masks(0x41, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  volume.payload = Texels(4, 2, 2, [](uint32_t x, uint32_t y, uint32_t z) {
    return 0xFF000000u | 0x40 * z << 16 | 0x20 * y << 8 | 0x10 * x;
  });
  const std::string cube_path = Write("lumaveil_cube_ex.dds", cube.bytes());
  const std::string volume_path = Write("lumaveil_volume_ex.dds", volume.bytes());
  IDirect3DDevice9* d = headless_.device;

  struct {
    const char* what;
    UINT levels;
    DWORD format;  // as a DWORD: D3DFMT_FROM_FILE lies outside the enumeration's values
    D3DCOLOR key;
    UINT want_levels;
    D3DFORMAT want_format;
  } cube_cases[] = {
      {"default: the full chain in the file's format", D3DX_DEFAULT, D3DFMT_UNKNOWN, 0, 3, D3DFMT_A8R8G8B8},
      {"the file's levels", D3DX_FROM_FILE, DWORD(D3DFMT_FROM_FILE), 0, 1, D3DFMT_A8R8G8B8},
      {"two levels in X8R8G8B8", 2, D3DFMT_X8R8G8B8, 0, 2, D3DFMT_X8R8G8B8},
      {"more than the chain holds", 9, D3DFMT_UNKNOWN, 0, 3, D3DFMT_A8R8G8B8},
      {"texel (0, 0) of +X keyed out", 1, D3DFMT_UNKNOWN, 0xFF000000, 1, D3DFMT_A8R8G8B8},
  };
  for (const auto& c : cube_cases) {
    SCOPED_TRACE(c.what);
    IDirect3DCubeTexture9* t = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateCubeTextureFromFileExA(d, cube_path.c_str(), D3DX_DEFAULT, c.levels, 0, D3DFORMAT(c.format),
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, c.key, &info, nullptr, &t),
              D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(info.MipLevels, 1u);
    ASSERT_EQ(t->GetLevelCount(), c.want_levels);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.want_format);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(Word(static_cast<uint8_t*>(lr.pBits) + 2 * lr.Pitch + 12) & 0xFFFFFF, 0x052030u);
    t->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    ASSERT_EQ(t->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (c.want_format == D3DFMT_A8R8G8B8) {
      EXPECT_EQ(Word(lr.pBits), c.key ? 0u : 0xFF000000u);
    }
    t->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0);
    if (c.want_levels == 3) {
      // Level 1 texel (1, 0) of -Z: the mean of x 2..3, y 0..1 (0x20, 0x30; 0x00, 0x10).
      ASSERT_EQ(t->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      EXPECT_EQ(Word(static_cast<uint8_t*>(lr.pBits) + 4), 0xFF050828u);
      t->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1);
      // Level 2 of +Y: the mean of the face (0x18 in green and blue).
      ASSERT_EQ(t->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 2, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      EXPECT_EQ(Word(lr.pBits), 0xFF021818u);
      t->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 2);
    }
    t->Release();
  }
  IDirect3DCubeTexture9* t = nullptr;
  EXPECT_EQ(D3DXCreateCubeTextureFromFileExA(d, cube_path.c_str(), 8, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                             D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
            D3DERR_NOTAVAILABLE)
      << "a size other than the file's";
  EXPECT_EQ(t, nullptr);
  // The point mip filter: level 1 texel (1, 0) of -Z is level 0's texel (2, 0).
  ASSERT_EQ(D3DXCreateCubeTextureFromFileExA(d, cube_path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                             D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_POINT, 0, nullptr, nullptr, &t),
            D3D_OK);
  D3DLOCKED_RECT point{};
  ASSERT_EQ(t->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &point, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(Word(static_cast<uint8_t*>(point.pBits) + 4), 0xFF050020u);
  t->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1);
  t->Release();

  // The volume's full chain: 2x1x1 then 1x1x1, each texel the mean of its 2x2x2 box.
  IDirect3DVolumeTexture9* v = nullptr;
  ASSERT_EQ(D3DXCreateVolumeTextureFromFileA(d, volume_path.c_str(), &v), D3D_OK);
  ASSERT_EQ(v->GetLevelCount(), 3u);
  D3DLOCKED_BOX box{};
  ASSERT_EQ(v->LockBox(1, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(Word(box.pBits), 0xFF201008u);  // x 0..1: 0x08; y 0..1: 0x10; z 0..1: 0x20
  EXPECT_EQ(Word(static_cast<uint8_t*>(box.pBits) + 4), 0xFF201028u);
  v->UnlockBox(1);
  ASSERT_EQ(v->LockBox(2, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(Word(box.pBits), 0xFF201018u);
  v->UnlockBox(2);
  v->Release();
  EXPECT_EQ(D3DXCreateVolumeTextureFromFileExA(d, volume_path.c_str(), 4, 2, 4, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &v),
            D3DERR_NOTAVAILABLE);
  ASSERT_EQ(D3DXCreateVolumeTextureFromFileExW(d, lumaveil::win32::WideFromUtf8(volume_path).c_str(), 4, 2, 2,
                                               D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, &v),
            D3D_OK);
  EXPECT_EQ(v->GetLevelCount(), 1u);
  v->Release();
}

// D3DXFilterTexture remakes the lower levels of every face of a cube, and of a volume, from
// the level given.
TEST_F(CubeVolumeLoadTest, FilterTextureOnCubesAndVolumes) {
  IDirect3DDevice9* d = headless_.device;
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(d->CreateCubeTexture(2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  for (int f = 0; f < 6; ++f) {
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const uint32_t v = 0xFF000000u | uint32_t(f * 0x10) << 16 | uint32_t(x + 2 * y) * 0x40;
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + 4 * x, &v, 4);
      }
    cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
  }
  ASSERT_EQ(D3DXFilterTexture(cube, nullptr, D3DX_DEFAULT, D3DX_FILTER_BOX), D3D_OK);
  for (int f = 0; f < 6; ++f) {
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(Word(lr.pBits), 0xFF000060u | uint32_t(f * 0x10) << 16) << f;  // (0 + 0x40 + 0x80 + 0xC0) / 4
    cube->UnlockRect(D3DCUBEMAP_FACES(f), 1);
  }
  EXPECT_EQ(D3DXFilterTexture(cube, nullptr, 2, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
  cube->Release();

  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(d->CreateVolumeTexture(2, 2, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  D3DLOCKED_BOX box{};
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const uint32_t v = z && y && x ? 0xFFFFFFFFu : 0xFF000000u;  // one white texel of eight
        std::memcpy(static_cast<uint8_t*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch + 4 * x, &v, 4);
      }
  volume->UnlockBox(0);
  ASSERT_EQ(D3DXFilterTexture(volume, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  ASSERT_EQ(volume->LockBox(1, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(Word(box.pBits), 0xFF202020u);  // (255 + 4) / 8
  volume->UnlockBox(1);
  // The point filter keeps the front top-left texel of the box: black.
  ASSERT_EQ(D3DXFilterTexture(volume, nullptr, 0, D3DX_FILTER_POINT), D3D_OK);
  ASSERT_EQ(volume->LockBox(1, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(Word(box.pBits), 0xFF000000u);
  volume->UnlockBox(1);
  volume->Release();
  EXPECT_EQ(D3DXFilterTexture(nullptr, nullptr, 0, D3DX_DEFAULT), D3DERR_INVALIDCALL);
}

TEST_F(CubeVolumeLoadTest, WrongOrBrokenFilesFailWithoutATexture) {
  DdsBuilder plain;
  plain.payload.assign(64, 0);
  DdsBuilder cube;
  cube.caps2 = 0x200 | 0xFC00;
  cube.payload.assign(64 * 6, 0);
  std::vector<uint8_t> truncated = cube.bytes();
  truncated.pop_back();
  const std::string plain_path = Write("lumaveil_plain.dds", plain.bytes());
  const std::string cube_path = Write("lumaveil_cube.dds", cube.bytes());
  const std::string truncated_path = Write("lumaveil_truncated.dds", truncated);
  const std::string png_path = Write("lumaveil_not.png", {0x89, 'P', 'N', 'G', 0, 0, 0, 0});
  IDirect3DCubeTexture9* c = reinterpret_cast<IDirect3DCubeTexture9*>(uintptr_t(1));  // must be cleared
  IDirect3DVolumeTexture9* v = reinterpret_cast<IDirect3DVolumeTexture9*>(uintptr_t(1));
  IDirect3DDevice9* d = headless_.device;
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(d, plain_path.c_str(), &c), D3DXERR_INVALIDDATA);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(d, truncated_path.c_str(), &c), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(d, png_path.c_str(), &c), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(d, "/nonexistent/sky.dds", &c), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(d, nullptr, &c), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(nullptr, cube_path.c_str(), &c), D3DERR_INVALIDCALL);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(D3DXCreateVolumeTextureFromFileA(d, cube_path.c_str(), &v), D3DXERR_INVALIDDATA);
  EXPECT_EQ(v, nullptr);
  const wchar_t bad[] = {wchar_t(0xDFFF), 0};
  EXPECT_EQ(D3DXCreateVolumeTextureFromFileW(d, bad, &v), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileW(d, bad, &c), D3DERR_INVALIDCALL);
  EXPECT_EQ(c, nullptr);
}

}  // namespace
