// ID3DXFont on the real software device, headless: pixels drawn, clipping, measuring,
// device state left as found, device reset, and the creation paths.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include "tests/support/headless_window_and_device.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "font/font_face.h"

namespace {

using lumaveil::d3dx9::font::FaceRequest;
using lumaveil::d3dx9::font::FontFace;
using lumaveil::d3dx9::font::GlyphBitmap;

constexpr UINT kWidth = 160, kHeight = 96;
constexpr D3DCOLOR kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

class FontDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(headless_.Create(kWidth, kHeight, false));
    device_ = headless_.device;
  }

  void TearDown() override {
    if (font_) font_->Release();
    headless_.Release();
  }

  void CreateFont(DWORD quality, INT height = -13, UINT weight = FW_BOLD, const char* face = "Arial") {
    ASSERT_EQ(D3DXCreateFontA(device_, height, 0, weight, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, quality,
                              DEFAULT_PITCH | FF_DONTCARE, face, &font_),
              D3D_OK);
  }

  // False while the device reports drawing as not built yet (D3DERR_NOTAVAILABLE); the
  // tests that need pixels skip, loudly, until it is.
  bool DeviceDraws() {
    const float degenerate[3][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    device_->SetFVF(D3DFVF_XYZRHW);
    device_->BeginScene();
    HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, degenerate, sizeof(degenerate[0]));
    device_->EndScene();
    return hr != D3DERR_NOTAVAILABLE;
  }

  // Clears to blue, draws, and reads the back buffer back.
  INT Draw(const char* text, RECT rect, DWORD format, D3DCOLOR color = kYellow) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    INT height = font_->DrawTextA(nullptr, text, -1, &rect, format, color);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    ReadBack();
    return height;
  }

  void ReadBack() {
    pixels_ = headless_.BackBufferPixels();
    ASSERT_EQ(pixels_.size(), size_t{kWidth} * kHeight);
  }

  uint32_t Pixel(int x, int y) const { return pixels_[y * kWidth + x] & 0xFFFFFF; }

  // The glyph image the font must have drawn, from the same face.
  static GlyphBitmap Glyph(char ch, bool antialiased) {
    FaceRequest request;
    request.family = "Arial";
    request.height = -13;
    request.weight = FW_BOLD;
    request.antialiased = antialiased;
    std::unique_ptr<FontFace> face;
    EXPECT_EQ(FontFace::Open(request, &face), D3D_OK);
    GlyphBitmap bitmap;
    EXPECT_TRUE(face->Render(static_cast<uint8_t>(ch), &bitmap));
    return bitmap;
  }

  // Yellow over blue with alpha = coverage, to the blender's rounding.
  static uint32_t Blend(uint8_t coverage) {
    auto mix = [&](int top, int bottom) { return (top * coverage + bottom * (255 - coverage) + 127) / 255; };
    return static_cast<uint32_t>(mix(255, 0) << 16 | mix(255, 0) << 8 | mix(0, 255));
  }

  static bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
        return false;
    return true;
  }

  // Every pixel of `area` shows the glyph at pen (penX, baseline) where `clip` allows, and
  // blue elsewhere.
  void ExpectGlyph(const GlyphBitmap& g, int penX, int baseline, RECT clip, int tolerance) {
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        int gx = x - penX - g.left, gy = y - baseline - g.top;
        bool inside = gx >= 0 && gy >= 0 && gx < g.width && gy < g.height && x >= clip.left && x < clip.right &&
                      y >= clip.top && y < clip.bottom;
        uint32_t expected = inside ? Blend(g.coverage[gy * g.width + gx]) : 0x0000FF;
        ASSERT_TRUE(Near(Pixel(x, y), expected, tolerance))
            << "pixel " << x << "," << y << ": " << std::hex << Pixel(x, y) << " expected " << expected;
      }
    }
  }

  HeadlessWindowAndDevice headless_;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXFont* font_ = nullptr;
  std::vector<uint32_t> pixels_;
};

TEST_F(FontDeviceTest, DescriptionMetricsAndDevice) {
  CreateFont(ANTIALIASED_QUALITY);
  D3DXFONT_DESCA desc;
  ASSERT_EQ(font_->GetDescA(&desc), D3D_OK);
  EXPECT_EQ(desc.Height, -13);
  EXPECT_EQ(desc.Weight, static_cast<UINT>(FW_BOLD));
  EXPECT_EQ(desc.Quality, ANTIALIASED_QUALITY);
  EXPECT_STREQ(desc.FaceName, "Arial");
  TEXTMETRICA tm;
  ASSERT_TRUE(font_->GetTextMetricsA(&tm));
  EXPECT_EQ(tm.tmHeight, 15);
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmAveCharWidth, 8);
  IDirect3DDevice9* got = nullptr;
  ASSERT_EQ(font_->GetDevice(&got), D3D_OK);
  EXPECT_EQ(got, device_);
  got->Release();
  EXPECT_EQ(font_->PreloadTextA("Hello", -1), D3D_OK);
  EXPECT_EQ(font_->PreloadCharacters(32, 126), D3D_OK);
  EXPECT_EQ(font_->PreloadGlyphs(0, 10), D3D_OK);
  EXPECT_EQ(font_->GetGlyphData(0, nullptr, nullptr, nullptr), D3DERR_NOTAVAILABLE);
}

// The W forms: the same description and metrics in WCHARs, and the same pixels for the same
// text; a character the face lacks draws its missing-glyph box, as the default character does.
TEST_F(FontDeviceTest, WideFormsDescribeAndDrawLikeTheNarrowOnes) {
  ASSERT_EQ(D3DXCreateFontW(device_, -13, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font_),
            D3D_OK);
  D3DXFONT_DESCW desc;
  ASSERT_EQ(font_->GetDescW(&desc), D3D_OK);
  EXPECT_STREQ(desc.FaceName, L"Arial");
  EXPECT_EQ(desc.Height, -13);
  TEXTMETRICA narrow;
  TEXTMETRICW wide;
  ASSERT_TRUE(font_->GetTextMetricsA(&narrow));
  ASSERT_TRUE(font_->GetTextMetricsW(&wide));
  EXPECT_EQ(wide.tmHeight, narrow.tmHeight);
  EXPECT_EQ(wide.tmAveCharWidth, narrow.tmAveCharWidth);
  EXPECT_EQ(wide.tmDefaultChar, WCHAR(narrow.tmDefaultChar));
  EXPECT_EQ(font_->PreloadTextW(L"Hello", -1), D3D_OK);
  if (!DeviceDraws()) GTEST_SKIP() << "the device does not draw yet";

  const RECT rect{4, 4, kWidth, kHeight};
  const std::string fallback(1, static_cast<char>(narrow.tmDefaultChar));
  const std::string expected_text = "Gr\xFC" + fallback + "e";
  Draw(expected_text.c_str(), rect, DT_LEFT | DT_TOP);
  const std::vector<uint32_t> narrow_pixels = pixels_;
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  RECT wide_rect = rect;
  EXPECT_EQ(font_->DrawTextW(nullptr, L"Gr\u00FC\u2713e", -1, &wide_rect, DT_LEFT | DT_TOP, kYellow), 15);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  ReadBack();
  EXPECT_TRUE(pixels_ == narrow_pixels) << "U+00FC is byte 0xFC; the face has neither U+2713 nor the default character";
  EXPECT_EQ(font_->DrawTextW(nullptr, nullptr, -1, &wide_rect, DT_LEFT, kYellow), 0);
  RECT measured{0, 0, 0, 0};
  EXPECT_EQ(font_->DrawTextW(nullptr, L"Gr\u00FCxyz", 3, &measured, DT_CALCRECT, kYellow),
            font_->DrawTextA(nullptr, "Gr\xFC", -1, &measured, DT_CALCRECT, kYellow))
      << "Count in WCHARs";

  ID3DXFont* other = nullptr;
  const wchar_t bad[] = {L'A', wchar_t(0xD800), 0};
  EXPECT_EQ(D3DXCreateFontW(device_, -13, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            ANTIALIASED_QUALITY, DEFAULT_PITCH, bad, &other),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateFontIndirectW(device_, nullptr, &other), D3DERR_INVALIDCALL);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(D3DXCreateFontIndirectW(device_, &desc, &other), D3D_OK);
  D3DXFONT_DESCA back;
  other->GetDescA(&back);
  EXPECT_STREQ(back.FaceName, "Arial");
  other->Release();
}

// Yellow over blue: each glyph pixel is the blend by its coverage, the rest stays blue.
TEST_F(FontDeviceTest, GlyphPixelsAreTheCoverageBlendedAtTheirPositions) {
  if (!DeviceDraws()) GTEST_SKIP() << "the device does not draw yet";
  for (DWORD quality : {NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY}) {
    SCOPED_TRACE(quality);
    CreateFont(quality);
    const bool aa = quality == ANTIALIASED_QUALITY;
    EXPECT_EQ(Draw("H", {20, 30, 150, 90}, DT_LEFT | DT_TOP), 15);
    // Pen at the rectangle's left, baseline = top + ascent 12.
    ExpectGlyph(Glyph('H', aa), 20, 42, {0, 0, 1000, 1000}, aa ? 1 : 0);
    // The stems of the bold H at 13 px are fully covered.
    EXPECT_EQ(Pixel(21, 33), 0xFFFF00u);
    EXPECT_EQ(Pixel(21, 41), 0xFFFF00u);
    EXPECT_EQ(Pixel(24, 33), 0x0000FFu);  // between the stems
    font_->Release();
    font_ = nullptr;
  }
}

TEST_F(FontDeviceTest, ClipsAtTheRectangleUnlessNoClip) {
  if (!DeviceDraws()) GTEST_SKIP() << "the device does not draw yet";
  CreateFont(NONANTIALIASED_QUALITY);
  const GlyphBitmap h = Glyph('H', false);
  // The rectangle ends in the middle of the H, and above its bottom rows.
  const RECT rect = {20, 30, 25, 40};
  Draw("H", rect, DT_LEFT);
  ExpectGlyph(h, 20, 42, rect, 0);
  Draw("H", rect, DT_LEFT | DT_NOCLIP);
  ExpectGlyph(h, 20, 42, {0, 0, 1000, 1000}, 0);
  // The colour's alpha scales the coverage.
  Draw("H", {20, 30, 150, 90}, DT_LEFT, 0x80FFFF00);
  EXPECT_TRUE(Near(Pixel(21, 33), Blend(128), 1)) << std::hex << Pixel(21, 33);
}

// Through a sprite the glyphs wait in the caller's batch and land where the font alone puts
// them (to two levels: the sprite's quads reach the pixels through a projection).
TEST_F(FontDeviceTest, TextJoinsACallersSpriteAndLandsWhereItWouldAlone) {
  if (!DeviceDraws()) GTEST_SKIP() << "the device does not draw yet";
  CreateFont(ANTIALIASED_QUALITY);
  const RECT rect = {20, 30, 60, 90};  // clips the text on the right
  Draw("Hi, sprite", rect, DT_LEFT);
  const std::vector<uint32_t> alone = pixels_;

  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device_, &sprite), D3D_OK);
  RECT r = rect;
  EXPECT_EQ(font_->DrawTextA(sprite, "Hi", -1, &r, DT_LEFT, kYellow), 0) << "the sprite is not begun";
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  EXPECT_EQ(font_->DrawTextA(sprite, "Hi, sprite", -1, &r, DT_LEFT, kYellow), 15);
  ASSERT_EQ(sprite->End(), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  sprite->Release();
  ReadBack();
  for (int y = 0; y < static_cast<int>(kHeight); ++y)
    for (int x = 0; x < static_cast<int>(kWidth); ++x)
      ASSERT_TRUE(Near(Pixel(x, y), alone[y * kWidth + x] & 0xFFFFFF, 2))
          << x << "," << y << ": " << std::hex << Pixel(x, y) << " alone " << alone[y * kWidth + x];
}

TEST_F(FontDeviceTest, LinesTabsAndAlignmentLandWhereTheLayoutPutsThem) {
  if (!DeviceDraws()) GTEST_SKIP() << "the device does not draw yet";
  CreateFont(NONANTIALIASED_QUALITY);
  const GlyphBitmap h = Glyph('H', false);
  // Second line: a tab to 64 px from the left, then H. Line advance 15.
  Draw("\n\tH", {10, 5, 150, 90}, DT_EXPANDTABS);
  ExpectGlyph(h, 10 + 64, 5 + 15 + 12, {0, 0, 1000, 1000}, 0);
  // Right-aligned: the H's advance (9) ends at the right edge.
  Draw("H", {10, 5, 150, 90}, DT_RIGHT);
  ExpectGlyph(h, 150 - 9, 5 + 12, {0, 0, 1000, 1000}, 0);
  // Single line, centred both ways: (80 - 15) / 2 = 32 below the top.
  Draw("H", {10, 5, 150, 85}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ExpectGlyph(h, 10 + (140 - 9) / 2, 5 + 32 + 12, {0, 0, 1000, 1000}, 0);
}

TEST_F(FontDeviceTest, CalcRectMeasuresAndDrawsNothing) {
  CreateFont(ANTIALIASED_QUALITY);
  RECT rect = {10, 20, 150, 90};
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(font_->DrawTextA(nullptr, "HH\nH", -1, &rect, DT_CALCRECT, kYellow), 30);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 150);  // two lines keep the width
  EXPECT_EQ(rect.bottom, 20 + 30);
  rect = {10, 20, 150, 90};
  EXPECT_EQ(font_->DrawTextA(nullptr, "HH", -1, &rect, DT_CALCRECT, kYellow), 15);
  EXPECT_EQ(rect.right, 10 + 18);  // one line ends at the text: two advances of 9
  EXPECT_EQ(rect.bottom, 20 + 15);
  ReadBack();
  for (uint32_t p : pixels_) ASSERT_EQ(p & 0xFFFFFF, 0x0000FFu);
}

// Every state DrawTextA could touch reads the same before and after.
TEST_F(FontDeviceTest, LeavesTheDeviceStateAsItFoundIt) {
  const bool draws = DeviceDraws();  // until it does, only the state and argument checks run
  CreateFont(ANTIALIASED_QUALITY);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  // A caller's state far from the font's.
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device_->SetTexture(0, texture);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);

  struct Snapshot {
    std::vector<DWORD> values;
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0;
    DWORD fvf = 0;
    void Take(IDirect3DDevice9* d) {
      values.clear();
      for (DWORD rs = 0; rs <= 209; ++rs) {
        DWORD v = 0xDEADBEEF;
        values.push_back(d->GetRenderState(static_cast<D3DRENDERSTATETYPE>(rs), &v) == D3D_OK ? v : 0xDEADBEEF);
      }
      for (DWORD stage = 0; stage < 2; ++stage)
        for (DWORD t = 1; t <= 32; ++t) {
          DWORD v = 0xDEADBEEF;
          d->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t), &v);
          values.push_back(v);
        }
      for (DWORD t = 1; t <= 13; ++t) {
        DWORD v = 0xDEADBEEF;
        d->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(t), &v);
        values.push_back(v);
      }
      d->GetTexture(0, &texture);
      d->GetVertexDeclaration(&declaration);
      d->GetVertexShader(&vs);
      d->GetPixelShader(&ps);
      d->GetStreamSource(0, &stream, &offset, &stride);
      d->GetFVF(&fvf);
      for (IUnknown* held : std::initializer_list<IUnknown*>{texture, declaration, vs, ps, stream})
        if (held) held->Release();  // identity is all that is compared
    }
  };
  Snapshot before, after;
  before.Take(device_);
  RECT rect = {0, 0, 150, 90};
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const INT height = font_->DrawTextA(nullptr, "State\tkept", -1, &rect, DT_EXPANDTABS, kYellow);
  if (draws) {
    EXPECT_EQ(height, 15);
  }
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  after.Take(device_);
  for (size_t i = 0; i < before.values.size(); ++i) EXPECT_EQ(before.values[i], after.values[i]) << "state " << i;
  EXPECT_EQ(before.texture, after.texture);
  EXPECT_EQ(before.declaration, after.declaration);
  EXPECT_EQ(before.vs, after.vs);
  EXPECT_EQ(before.ps, after.ps);
  EXPECT_EQ(before.stream, after.stream);
  EXPECT_EQ(before.offset, after.offset);
  EXPECT_EQ(before.stride, after.stride);
  EXPECT_EQ(before.fvf, after.fvf);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(FontDeviceTest, SurvivesADeviceReset) {
  if (!DeviceDraws()) GTEST_SKIP() << "the device does not draw yet";
  CreateFont(NONANTIALIASED_QUALITY);
  Draw("H", {20, 30, 150, 90}, DT_LEFT);  // caches the glyph
  EXPECT_EQ(font_->OnLostDevice(), D3D_OK);
  ASSERT_EQ(device_->Reset(&headless_.params), D3D_OK);  // nothing of the font is in the default pool
  EXPECT_EQ(font_->OnResetDevice(), D3D_OK);
  Draw("H", {20, 30, 150, 90}, DT_LEFT);
  ExpectGlyph(Glyph('H', false), 20, 42, {0, 0, 1000, 1000}, 0);
}

TEST_F(FontDeviceTest, BadArgumentsFailCleanly) {
  const bool draws = DeviceDraws();  // until it does, only the state and argument checks run
  CreateFont(ANTIALIASED_QUALITY);
  RECT rect = {0, 0, 100, 100};
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(font_->DrawTextA(nullptr, nullptr, -1, &rect, 0, kYellow), 0);
  EXPECT_EQ(font_->DrawTextA(nullptr, "x", -1, nullptr, 0, kYellow), 0);
  // Embedded NULs with an explicit count, every byte, an inverted and a huge rectangle.
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  RECT inverted = {100, 100, 0, 0}, huge = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  const INT wrapped = font_->DrawTextA(nullptr, bytes.data(), 256, &inverted, DT_WORDBREAK, kYellow);
  const INT centred =
      font_->DrawTextA(nullptr, bytes.data(), 256, &huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kYellow);
  if (draws) {
    EXPECT_GT(wrapped, 0);
    EXPECT_GT(centred, 0);
  }
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  ID3DXFont* font = reinterpret_cast<ID3DXFont*>(1);
  EXPECT_EQ(D3DXCreateFontA(nullptr, -13, 0, 0, 1, FALSE, 0, 0, 0, 0, "Arial", &font), D3DERR_INVALIDCALL);
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(D3DXCreateFontA(device_, -100000, 0, 0, 1, FALSE, 0, 0, 0, 0, "Arial", &font), D3DERR_INVALIDCALL);
  // A missing face falls back to a real one.
  ASSERT_EQ(D3DXCreateFontA(device_, -13, 0, 0, 1, FALSE, 0, 0, 0, 0, "No Such Face Lumaveil", &font), D3D_OK);
  TEXTMETRICA tm;
  EXPECT_TRUE(font->GetTextMetricsA(&tm));
  EXPECT_GT(tm.tmHeight, 0);
  font->Release();
}

// Runs with LUMAVEIL_FAIL=D3DXCreateFontA (registered separately in CMakeLists.txt).
TEST_F(FontDeviceTest, FailsWhenLumaveilFailNamesIt) {
  const char* fail = std::getenv("LUMAVEIL_FAIL");
  if (!fail || !std::strstr(fail, "D3DXCreateFontA")) GTEST_SKIP() << "needs LUMAVEIL_FAIL=D3DXCreateFontA";
  ID3DXFont* font = nullptr;
  EXPECT_EQ(D3DXCreateFontA(device_, -13, 0, FW_BOLD, 1, FALSE, 0, 0, 0, 0, "Arial", &font), E_OUTOFMEMORY);
  EXPECT_EQ(font, nullptr);
}

}  // namespace
