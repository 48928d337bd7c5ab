// ID3DXFont: a FontFace, a glyph atlas in managed A8R8G8B8 textures (white, alpha =
// coverage; each glyph rendered once, on first use) and DrawText, which turns the text into code
// points (DrawTextA: Windows-1252 bytes; DrawTextW: WCHARs), lays it out (text_layout.h) and
// draws it as pre-transformed, point-sampled quads with alpha blending, or queues the quads in
// the caller's ID3DXSprite.
//
// Quads use Direct3D 9's pixel centres: a pixel's centre is at integer coordinates, so a
// quad covering pixels [x0, x1) has its edges at x0 - 0.5 and x1 - 0.5 and texel centres
// land exactly on pixel centres. Every device state DrawTextA touches is read before and
// written back after the draw. The atlas has one mip level whatever MipLevels asks for:
// text is drawn texel for pixel, and GetDescA still reports the requested value.
#include <d3dx9.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "com_object.h"
#include "fail.h"
#include "fault_injection.h"
#include "font/font_face.h"
#include "font/glyph_atlas.h"
#include "font/text_layout.h"
#include "win32_text.h"

namespace lumaveil::d3dx9::font {

// Between the two character sets of the description (font names are kept in UTF-8).
void DescW(const D3DXFONT_DESCA& a, D3DXFONT_DESCW* w);
bool DescA(const D3DXFONT_DESCW& w, D3DXFONT_DESCA* a);

namespace {

// One corner of a glyph quad as DrawPrimitiveUP reads it from memory. The field order is dictated
// by kTextFvf: position, then diffuse colour, then texture coordinates.
struct TextVertex {
  float x, y, z, rhw;  // pre-transformed screen position (pixels), z 0, rhw 1
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Seven fields of four bytes. Padding or an added field would make the stride disagree with the
// FVF.
static_assert(sizeof(TextVertex) == 28);

constexpr int kMinPageSize = 256;
constexpr DWORD kMaxPageSize = 2048;      // 16 MB of A8R8G8B8; holds glyphs of the largest size
// Printable ASCII has 95 characters, so 128 leaves some room. CreateFont doubles the page size
// until about this many cells fit.
constexpr int kGlyphsPerPage = 128;       // a page should hold at least the printable ASCII set
// At six vertices of 28 bytes each, a full batch is 2,752,512 bytes.
constexpr UINT kMaxQuadsPerDraw = 16384;  // bounds one DrawPrimitiveUP for huge texts

// >>state DrawTextA sets, and restores afterwards
struct StateValue {
  // One pair serves render, stage and sampler states; the type is cast to the matching enum where
  // the table is used.
  DWORD type, value;
};
constexpr StateValue kRenderStates[] = {
    {D3DRS_ZENABLE, FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_SRGBWRITEENABLE, FALSE},
    {D3DRS_WRAP0, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_VERTEXBLEND, 0},
};
constexpr StateValue kStage0States[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {D3DTSS_TEXCOORDINDEX, 0},         {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {D3DTSS_RESULTARG, D3DTA_CURRENT},
};
constexpr StateValue kStage1States[] = {
    {D3DTSS_COLOROP, D3DTOP_DISABLE},
    {D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};
constexpr StateValue kSampler0States[] = {
    {D3DSAMP_MINFILTER, D3DTEXF_POINT},    {D3DSAMP_MAGFILTER, D3DTEXF_POINT},    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}, {D3DSAMP_SRGBTEXTURE, FALSE},
};
// These counts size the arrays in SavedState, whose entries pair with the tables by index.
constexpr size_t kRenderStateCount = std::size(kRenderStates);
constexpr size_t kStage0Count = std::size(kStage0States);
constexpr size_t kStage1Count = std::size(kStage1States);
constexpr size_t kSamplerCount = std::size(kSampler0States);

// The caller's state, taken before drawing and put back afterwards. Holds references.
class SavedState {
 public:
  // Reads everything before DrawTextA changes it. The getters for the texture, declaration,
  // shaders and stream each add a reference, which the destructor gives back.
  explicit SavedState(IDirect3DDevice9* device) : device_(device) {
    for (size_t i = 0; i < kRenderStateCount; ++i)
      device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(kRenderStates[i].type), &render_[i]);
    for (size_t i = 0; i < kStage0Count; ++i)
      device_->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(kStage0States[i].type), &stage0_[i]);
    for (size_t i = 0; i < kStage1Count; ++i)
      device_->GetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(kStage1States[i].type), &stage1_[i]);
    for (size_t i = 0; i < kSamplerCount; ++i)
      device_->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(kSampler0States[i].type), &sampler_[i]);
    device_->GetTexture(0, &texture_);
    device_->GetFVF(&fvf_);
    device_->GetVertexDeclaration(&declaration_);
    device_->GetVertexShader(&vertexShader_);
    device_->GetPixelShader(&pixelShader_);
    // Saved although no stream is set here, because DrawPrimitiveUP leaves stream 0 without a
    // vertex buffer.
    device_->GetStreamSource(0, &stream_, &streamOffset_, &streamStride_);
  }

  ~SavedState() {
    for (size_t i = 0; i < kRenderStateCount; ++i)
      device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(kRenderStates[i].type), render_[i]);
    for (size_t i = 0; i < kStage0Count; ++i)
      device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(kStage0States[i].type), stage0_[i]);
    for (size_t i = 0; i < kStage1Count; ++i)
      device_->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(kStage1States[i].type), stage1_[i]);
    for (size_t i = 0; i < kSamplerCount; ++i)
      device_->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(kSampler0States[i].type), sampler_[i]);
    device_->SetTexture(0, texture_);
    // An FVF implies its own declaration; a declaration set directly reports FVF 0.
    if (fvf_)
      device_->SetFVF(fvf_);
    else
      device_->SetVertexDeclaration(declaration_);
    device_->SetVertexShader(vertexShader_);
    device_->SetPixelShader(pixelShader_);
    device_->SetStreamSource(0, stream_, streamOffset_, streamStride_);
    for (IUnknown* held :
         {static_cast<IUnknown*>(texture_), static_cast<IUnknown*>(declaration_), static_cast<IUnknown*>(vertexShader_),
          static_cast<IUnknown*>(pixelShader_), static_cast<IUnknown*>(stream_)})
      if (held) held->Release();
  }

  // A copy would restore the state twice and release the same references twice.
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  // Held without a reference, which suffices because the object lives only within one Draw call on
  // a font that keeps the device alive.
  IDirect3DDevice9* device_;
  DWORD render_[kRenderStateCount]{};
  DWORD stage0_[kStage0Count]{};
  DWORD stage1_[kStage1Count]{};
  DWORD sampler_[kSamplerCount]{};
  IDirect3DBaseTexture9* texture_ = nullptr;
  DWORD fvf_ = 0;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  IDirect3DVertexShader9* vertexShader_ = nullptr;
  IDirect3DPixelShader9* pixelShader_ = nullptr;
  IDirect3DVertexBuffer9* stream_ = nullptr;
  UINT streamOffset_ = 0, streamStride_ = 0;
};

// Must run after a SavedState has been built, or the caller's values are lost.
void SetDrawState(IDirect3DDevice9* device) {
  for (const StateValue& s : kRenderStates) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.type), s.value);
  for (const StateValue& s : kStage0States)
    device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), s.value);
  for (const StateValue& s : kStage1States)
    device->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), s.value);
  for (const StateValue& s : kSampler0States)
    device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.type), s.value);
  // Without shaders the fixed-function pipeline applies the stage states above, and the FVF then
  // describes the vertices.
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetFVF(kTextFvf);
}

// The layout works in 64 bits while RECT holds 32-bit values, so huge coordinates stop at the
// limits instead of wrapping.
LONG ClampToLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// >>the font object
class Font final : public com::Object<ID3DXFont> {
 public:
  Font(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, std::unique_ptr<FontFace> face, int pageSize,
       UINT maxQuadsPerDraw)
      : device_(device), desc_(desc), face_(std::move(face)), packer_(pageSize), maxQuadsPerDraw_(maxQuadsPerDraw) {
    device_->AddRef();
    const TEXTMETRICA& tm = face_->Metrics();
    layout_.ascent = tm.tmAscent;
    layout_.lineHeight = tm.tmHeight;
    layout_.aveCharWidth = tm.tmAveCharWidth;
    layout_.advances = face_.get();
  }

  ~Font() override {
    for (IDirect3DTexture9* page : pages_) page->Release();
    device_->Release();
  }

  // >>ID3DXFont
  HRESULT GetDevice(LPDIRECT3DDEVICE9* ppDevice) override {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *ppDevice = device_;
    return D3D_OK;
  }
  HRESULT GetDescA(D3DXFONT_DESCA* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = desc_;
    return D3D_OK;
  }
  HRESULT GetDescW(D3DXFONT_DESCW* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    DescW(desc_, pDesc);
    return D3D_OK;
  }
  BOOL GetTextMetricsA(TEXTMETRICA* pTextMetrics) override {
    if (!pTextMetrics) return FALSE;
    *pTextMetrics = face_->Metrics();
    return TRUE;
  }
  BOOL GetTextMetricsW(TEXTMETRICW* pTextMetrics) override {
    if (!pTextMetrics) return FALSE;
    const TEXTMETRICA& a = face_->Metrics();
    *pTextMetrics = TEXTMETRICW{a.tmHeight,          a.tmAscent,           a.tmDescent,          a.tmInternalLeading,
                                a.tmExternalLeading, a.tmAveCharWidth,     a.tmMaxCharWidth,     a.tmWeight,
                                a.tmOverhang,        a.tmDigitizedAspectX, a.tmDigitizedAspectY, a.tmFirstChar,
                                a.tmLastChar,        a.tmDefaultChar,      a.tmBreakChar,        a.tmItalic,
                                a.tmUnderlined,      a.tmStruckOut,        a.tmPitchAndFamily,   a.tmCharSet};
    return TRUE;
  }
  HDC GetDC() override {
    debug::ReportUnsupported("d3dx9", "ID3DXFont::GetDC", "(no GDI device context on this platform)");
    return nullptr;
  }
  HRESULT GetGlyphData(UINT, LPDIRECT3DTEXTURE9* ppTexture, RECT*, POINT*) override {
    if (ppTexture) *ppTexture = nullptr;
    debug::ReportUnsupported("d3dx9", "ID3DXFont::GetGlyphData", "(not implemented: D3DERR_NOTAVAILABLE)");
    return D3DERR_NOTAVAILABLE;
  }
  // Characters the face has no glyph for are skipped (they would all draw the same box).
  HRESULT PreloadCharacters(UINT First, UINT Last) override {
    for (UINT ch = First; ch <= std::min<UINT>(Last, kLastCodePoint); ++ch) {
      if (ch < 256 || face_->HasGlyph(ch)) Sprite(ch);
      if (ch == kLastCodePoint) break;
    }
    return D3D_OK;
  }
  HRESULT PreloadGlyphs(UINT First, UINT Last) override {
    for (char32_t ch : face_->CharactersOfGlyphs(First, Last)) Sprite(ch);
    return D3D_OK;
  }
  HRESULT PreloadTextA(LPCSTR pString, INT Count) override {
    if (!pString) return D3DERR_INVALIDCALL;
    AnsiCharacters(pString, Count);
    for (char32_t ch : characters_) Sprite(ch);
    return D3D_OK;
  }
  HRESULT PreloadTextW(LPCWSTR pString, INT Count) override {
    if (!pString) return D3DERR_INVALIDCALL;
    WideCharacters(pString, Count);
    for (char32_t ch : characters_) Sprite(ch);
    return D3D_OK;
  }

  INT DrawTextA(LPD3DXSPRITE pSprite, LPCSTR pString, INT Count, LPRECT pRect, DWORD Format, D3DCOLOR Color) override {
    if (pString) AnsiCharacters(pString, Count);
    return DrawCharacters("ID3DXFont::DrawTextA", pSprite, pString != nullptr, pRect, Format, Color);
  }
  INT DrawTextW(LPD3DXSPRITE pSprite, LPCWSTR pString, INT Count, LPRECT pRect, DWORD Format, D3DCOLOR Color) override {
    if (pString) WideCharacters(pString, Count);
    return DrawCharacters("ID3DXFont::DrawTextW", pSprite, pString != nullptr, pRect, Format, Color);
  }

  // The atlas pages are managed and survive Reset; nothing lives in the default pool.
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  static constexpr char32_t kLastCodePoint = 0x10FFFF;
  const GlyphSprite& Sprite(char32_t ch);
  // The text into characters_ as code points. Count < 0: up to the NUL. 8-bit text is the ANSI
  // code page (Windows-1252); a WCHAR that is no code point (a surrogate, above U+10FFFF) draws
  // as the face's default character.
  void AnsiCharacters(LPCSTR text, INT count) {
    const size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    characters_.resize(n);
    for (size_t i = 0; i < n; ++i) characters_[i] = AnsiToUnicode(static_cast<uint8_t>(text[i]));
  }
  void WideCharacters(LPCWSTR text, INT count) {
    const size_t n = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
    characters_.resize(n);
    const char32_t fallback = static_cast<char32_t>(face_->Metrics().tmDefaultChar);
    for (size_t i = 0; i < n; ++i) {
      const char32_t ch = static_cast<char32_t>(text[i]);
      characters_[i] = ch > kLastCodePoint || (ch >= 0xD800 && ch <= 0xDFFF) ? fallback : ch;
    }
  }
  INT DrawCharacters(const char* call, ID3DXSprite* sprite, bool has_text, LPRECT rect, DWORD format, D3DCOLOR color);
  bool AddPage();
  bool Draw(ID3DXSprite* sprite, DWORD format, D3DCOLOR color, const RECT& rect);
  bool DrawThroughSprite(ID3DXSprite* sprite, D3DCOLOR color);

  IDirect3DDevice9* device_;
  D3DXFONT_DESCA desc_;
  std::unique_ptr<FontFace> face_;
  LayoutMetrics layout_;
  ShelfPacker packer_;
  UINT maxQuadsPerDraw_;
  std::vector<IDirect3DTexture9*> pages_;
  std::array<GlyphSprite, 256> latinSprites_{};  // U+0000..U+00FF
  std::bitset<256> latinKnown_;                  // latinSprites_[ch] is final (drawn into the atlas, blank or failed)
  std::unordered_map<char32_t, GlyphSprite> otherSprites_;  // the rest, as first drawn
  std::vector<char32_t> characters_;                        // the text being drawn or preloaded, as code points
  GlyphBitmap bitmap_;                                      // scratch for rendering
  // Per-call buffers, kept to avoid allocating on every DrawTextA.
  std::vector<PlacedChar> placed_;
  std::vector<Quad> quads_;
  std::vector<TextVertex> vertices_;
};

bool Font::AddPage() {
  const UINT size = static_cast<UINT>(packer_.PageSize());
  IDirect3DTexture9* texture = nullptr;
  HRESULT hr = device_->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  if (FAILED(hr) || !texture) {
    Fail(FAILED(hr) ? hr : E_POINTER, "ID3DXFont::DrawTextA", "cannot create a glyph texture");
    return false;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(hr = texture->LockRect(0, &locked, nullptr, 0))) {
    texture->Release();
    Fail(hr, "ID3DXFont::DrawTextA", "cannot lock a glyph texture");
    return false;
  }
  for (UINT y = 0; y < size; ++y) {
    uint32_t* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch);
    std::fill(row, row + size, 0x00FFFFFFu);
  }
  texture->UnlockRect(0);
  pages_.push_back(texture);
  return true;
}

const GlyphSprite& Font::Sprite(char32_t ch) {
  // Characters the face lacks beyond U+00FF share one image: its missing-glyph box (U+FFFF is
  // never a character).
  if (ch >= latinSprites_.size() && ch != 0xFFFF && face_->GlyphIndex(ch) == 0) return Sprite(0xFFFF);
  GlyphSprite* entry = nullptr;
  if (ch < latinSprites_.size()) {
    if (latinKnown_[ch]) return latinSprites_[ch];
    latinKnown_[ch] = true;
    entry = &latinSprites_[ch];
  } else {
    auto [it, fresh] = otherSprites_.try_emplace(ch);
    if (!fresh) return it->second;
    entry = &it->second;
  }
  GlyphSprite& sprite = *entry;
  sprite = GlyphSprite{};
  if (!face_->Render(ch, &bitmap_) || bitmap_.width <= 0 || bitmap_.height <= 0) return sprite;
  // Blank images (a space can come out as one empty pixel) take no room and no quad.
  if (std::all_of(bitmap_.coverage.begin(), bitmap_.coverage.end(), [](uint8_t c) { return c == 0; })) return sprite;

  ShelfPacker::Slot slot = packer_.Allocate(bitmap_.width, bitmap_.height);
  while (static_cast<int>(pages_.size()) <= slot.page)
    if (!AddPage()) return sprite;
  // Images larger than a page keep their top-left part.
  const int size = packer_.PageSize();
  const int w = std::min(bitmap_.width, size - slot.x), h = std::min(bitmap_.height, size - slot.y);
  RECT area = {slot.x, slot.y, slot.x + w, slot.y + h};
  D3DLOCKED_RECT locked;
  if (HRESULT hr = pages_[slot.page]->LockRect(0, &locked, &area, 0); FAILED(hr)) {
    Fail(hr, "ID3DXFont::DrawTextA", "cannot lock a glyph texture");
    return sprite;
  }
  for (int y = 0; y < h; ++y) {
    uint32_t* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch);
    const uint8_t* coverage = bitmap_.coverage.data() + static_cast<size_t>(y) * bitmap_.width;
    for (int x = 0; x < w; ++x) row[x] = (static_cast<uint32_t>(coverage[x]) << 24) | 0x00FFFFFFu;
  }
  pages_[slot.page]->UnlockRect(0);
  sprite = GlyphSprite{bitmap_.left, bitmap_.top, w, h, slot.x, slot.y, slot.page};
  return sprite;
}

INT Font::DrawCharacters(const char* call, ID3DXSprite* pSprite, bool has_text, LPRECT pRect, DWORD Format,
                         D3DCOLOR Color) {
  if (!has_text || !pRect) {
    Fail(D3DERR_INVALIDCALL, call, "NULL text or rectangle");
    return 0;
  }
  const RECT rect = *pRect;
  LayoutResult layout = LayoutText(characters_.data(), characters_.size(), rect, Format, layout_, &placed_);
  const INT height = static_cast<INT>(std::clamp<int64_t>(layout.height, INT_MIN, INT_MAX));

  // DT_CALCRECT is a flag only while DT_TABSTOP does not claim bits 8..15.
  const bool tabStop = Format & DT_TABSTOP;
  if (!tabStop && (Format & DT_CALCRECT)) {
    *pRect = {ClampToLong(layout.calcRect.left), ClampToLong(layout.calcRect.top), ClampToLong(layout.calcRect.right),
              ClampToLong(layout.calcRect.bottom)};
    return height;
  }
  if (placed_.empty()) return height;
  if (!Draw(pSprite, tabStop ? Format & ~static_cast<DWORD>(0xFF00) : Format, Color, rect)) return 0;
  return height;
}

bool Font::Draw(ID3DXSprite* sprite, DWORD format, D3DCOLOR color, const RECT& rect) {
  // Glyphs are cut at the viewport always, and at the rectangle unless DT_NOCLIP.
  D3DVIEWPORT9 viewport;
  if (HRESULT hr = device_->GetViewport(&viewport); FAILED(hr)) {
    Fail(hr, "ID3DXFont::DrawTextA", "the device reports no viewport");
    return false;
  }
  Box64 clip = {viewport.X, viewport.Y, static_cast<int64_t>(viewport.X) + viewport.Width,
                static_cast<int64_t>(viewport.Y) + viewport.Height};
  if (!(format & DT_NOCLIP)) {
    clip.left = std::max<int64_t>(clip.left, rect.left);
    clip.top = std::max<int64_t>(clip.top, rect.top);
    clip.right = std::min<int64_t>(clip.right, rect.right);
    clip.bottom = std::min<int64_t>(clip.bottom, rect.bottom);
  }

  quads_.clear();
  for (const PlacedChar& c : placed_) {
    Quad quad;
    if (ClipSprite(Sprite(c.ch), c.x, c.baseline, clip, &quad)) quads_.push_back(quad);
  }
  if (quads_.empty()) return true;
  if (sprite) return DrawThroughSprite(sprite, color);

  SavedState saved(device_);
  SetDrawState(device_);
  const float texel = 1.0f / static_cast<float>(packer_.PageSize());
  bool ok = true;
  for (int page = 0; page < static_cast<int>(pages_.size()); ++page) {
    vertices_.clear();
    for (const Quad& q : quads_) {
      if (q.page != page) continue;
      // Edges half a pixel before the covered pixels' centres (see the file comment).
      const float x0 = static_cast<float>(q.x0) - 0.5f, x1 = static_cast<float>(q.x1) - 0.5f;
      const float y0 = static_cast<float>(q.y0) - 0.5f, y1 = static_cast<float>(q.y1) - 0.5f;
      const float u0 = q.u0 * texel, u1 = q.u1 * texel, v0 = q.v0 * texel, v1 = q.v1 * texel;
      const TextVertex tl{x0, y0, 0, 1, color, u0, v0}, tr{x1, y0, 0, 1, color, u1, v0};
      const TextVertex bl{x0, y1, 0, 1, color, u0, v1}, br{x1, y1, 0, 1, color, u1, v1};
      vertices_.insert(vertices_.end(), {tl, tr, bl, bl, tr, br});
    }
    if (vertices_.empty()) continue;
    device_->SetTexture(0, pages_[page]);
    const UINT quadCount = static_cast<UINT>(vertices_.size() / 6);
    for (UINT first = 0; first < quadCount; first += maxQuadsPerDraw_) {
      const UINT n = std::min(maxQuadsPerDraw_, quadCount - first);
      HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, n * 2, &vertices_[static_cast<size_t>(first) * 6],
                                            sizeof(TextVertex));
      if (FAILED(hr)) {
        Fail(hr, "ID3DXFont::DrawTextA", "DrawPrimitiveUP fails (outside BeginScene/EndScene?)");
        ok = false;
      }
    }
  }
  return ok;
}

// The glyph quads join the caller's batch, which draws them, its states set, at its Flush
// or End. A sprite in screen space with the identity transform puts each texel on the
// pixel the font's own path would.
bool Font::DrawThroughSprite(ID3DXSprite* sprite, D3DCOLOR color) {
  for (const Quad& q : quads_) {
    const RECT source = {q.u0, q.v0, q.u1, q.v1};
    const D3DXVECTOR3 position(static_cast<float>(q.x0), static_cast<float>(q.y0), 0.0f);
    if (HRESULT hr = sprite->Draw(pages_[q.page], &source, nullptr, &position, color); FAILED(hr)) {
      Fail(hr, "ID3DXFont::DrawTextA", "the sprite refuses the glyphs (outside its Begin/End?)");
      return false;
    }
  }
  return true;
}

}  // namespace

void DescW(const D3DXFONT_DESCA& a, D3DXFONT_DESCW* w) {
  *w = D3DXFONT_DESCW{a.Height,  a.Width,           a.Weight,  a.MipLevels,      a.Italic,
                      a.CharSet, a.OutputPrecision, a.Quality, a.PitchAndFamily, {}};
  const std::wstring name = lumaveil::win32::WideFromUtf8(std::string_view(a.FaceName, strnlen(a.FaceName, 32)));
  std::wmemcpy(w->FaceName, name.data(), std::min<size_t>(name.size(), 31));
}

// False when the name is not valid Unicode. The UTF-8 name is cut to the 31 bytes FaceName holds,
// at a character boundary.
bool DescA(const D3DXFONT_DESCW& w, D3DXFONT_DESCA* a) {
  std::string name;
  if (!lumaveil::win32::Utf8FromWide(w.FaceName, wcsnlen(w.FaceName, 32), &name)) return false;
  size_t n = std::min<size_t>(name.size(), 31);
  while (n > 0 && n < name.size() && (static_cast<uint8_t>(name[n]) & 0xC0) == 0x80) --n;
  *a = D3DXFONT_DESCA{w.Height,  w.Width,           w.Weight,  w.MipLevels,      w.Italic,
                      w.CharSet, w.OutputPrecision, w.Quality, w.PitchAndFamily, {}};
  std::memcpy(a->FaceName, name.data(), n);
  return true;
}

namespace {

HRESULT CreateFont(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, LPD3DXFONT* ppFont) {
  if (!ppFont) return Fail(D3DERR_INVALIDCALL, "D3DXCreateFontA", "NULL result pointer");
  *ppFont = nullptr;
  if (!device) return Fail(D3DERR_INVALIDCALL, "D3DXCreateFontA", "NULL device");
  if (lumaveil::win32::ShouldFail("D3DXCreateFontA"))
    return Fail(E_OUTOFMEMORY, "D3DXCreateFontA", "made to fail by LUMAVEIL_FAIL");

  FaceRequest request;
  request.family.assign(desc.FaceName, strnlen(desc.FaceName, sizeof(desc.FaceName)));
  request.height = desc.Height;
  request.width = desc.Width;
  request.weight = desc.Weight;
  request.italic = desc.Italic != FALSE;
  request.antialiased = desc.Quality == ANTIALIASED_QUALITY || desc.Quality == CLEARTYPE_QUALITY;
  request.charSet = desc.CharSet;
  request.pitchAndFamily = desc.PitchAndFamily;
  std::unique_ptr<FontFace> face;
  HRESULT hr = FontFace::Open(request, &face);
  if (FAILED(hr)) return hr;

  // Pages big enough for the printable set at this size, within what the device allows.
  D3DCAPS9 caps{};
  int maxSize = static_cast<int>(kMaxPageSize);
  UINT maxQuads = kMaxQuadsPerDraw;
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    if (caps.MaxTextureWidth && caps.MaxTextureHeight)
      maxSize = static_cast<int>(std::min<DWORD>({caps.MaxTextureWidth, caps.MaxTextureHeight, kMaxPageSize}));
    if (caps.MaxPrimitiveCount >= 2) maxQuads = std::min<UINT>(maxQuads, caps.MaxPrimitiveCount / 2);
  }
  const TEXTMETRICA& tm = face->Metrics();
  const int64_t cellW = std::max<LONG>(tm.tmMaxCharWidth, tm.tmHeight) + 1, cellH = tm.tmHeight + 1;
  int pageSize = std::min(kMinPageSize, maxSize);
  while (pageSize < maxSize && (pageSize / cellW) * (pageSize / cellH) < kGlyphsPerPage) pageSize *= 2;
  pageSize = std::min(pageSize, maxSize);

  Font* font = new (std::nothrow) Font(device, desc, std::move(face), pageSize, maxQuads);
  if (!font) return E_OUTOFMEMORY;
  *ppFont = font;
  return D3D_OK;
}

}  // namespace
}  // namespace lumaveil::d3dx9::font

HRESULT WINAPI D3DXCreateFontA(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality, DWORD PitchAndFamily,
                               LPCSTR pFaceName, LPD3DXFONT* ppFont) {
  D3DXFONT_DESCA desc{};
  desc.Height = Height;
  desc.Width = Width;
  desc.Weight = Weight;
  desc.MipLevels = MipLevels;
  desc.Italic = Italic;
  desc.CharSet = static_cast<BYTE>(CharSet);
  desc.OutputPrecision = static_cast<BYTE>(OutputPrecision);
  desc.Quality = static_cast<BYTE>(Quality);
  desc.PitchAndFamily = static_cast<BYTE>(PitchAndFamily);
  if (!pFaceName) {
    // An empty name selects the default face; a missing one is a caller's mistake.
    if (ppFont) *ppFont = nullptr;
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXCreateFontA", "NULL face name");
  }
  // LF_FACESIZE: at most 31 characters and the NUL.
  size_t n = strnlen(pFaceName, sizeof(desc.FaceName) - 1);
  std::memcpy(desc.FaceName, pFaceName, n);
  return lumaveil::d3dx9::font::CreateFont(pDevice, desc, ppFont);
}

HRESULT WINAPI D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCA* pDesc, LPD3DXFONT* ppFont) {
  if (!pDesc) {
    if (ppFont) *ppFont = nullptr;
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXCreateFontIndirectA", "NULL description");
  }
  D3DXFONT_DESCA desc = *pDesc;
  desc.FaceName[sizeof(desc.FaceName) - 1] = '\0';
  return lumaveil::d3dx9::font::CreateFont(pDevice, desc, ppFont);
}

HRESULT WINAPI D3DXCreateFontW(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality, DWORD PitchAndFamily,
                               LPCWSTR pFaceName, LPD3DXFONT* ppFont) {
  if (!pFaceName) {
    if (ppFont) *ppFont = nullptr;
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXCreateFontW", "NULL face name");
  }
  D3DXFONT_DESCW desc{Height,
                      Width,
                      Weight,
                      MipLevels,
                      Italic,
                      static_cast<BYTE>(CharSet),
                      static_cast<BYTE>(OutputPrecision),
                      static_cast<BYTE>(Quality),
                      static_cast<BYTE>(PitchAndFamily),
                      {}};
  std::wmemcpy(desc.FaceName, pFaceName, wcsnlen(pFaceName, 31));
  return D3DXCreateFontIndirectW(pDevice, &desc, ppFont);
}

HRESULT WINAPI D3DXCreateFontIndirectW(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCW* pDesc, LPD3DXFONT* ppFont) {
  D3DXFONT_DESCA desc;
  if (!pDesc || !lumaveil::d3dx9::font::DescA(*pDesc, &desc)) {
    if (ppFont) *ppFont = nullptr;
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXCreateFontIndirectW",
                                 "NULL description or a face name that is not Unicode");
  }
  return lumaveil::d3dx9::font::CreateFont(pDevice, desc, ppFont);
}
