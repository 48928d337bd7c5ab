// Face matching (fontconfig; in the browser, the face packed into the page), sizing and GDI-style metrics, and glyph
// rendering (FreeType).
//
// Metrics follow GDI's rules for TrueType faces: ascent and descent are the OS/2 table's
// usWinAscent / usWinDescent scaled to the pixel size and rounded; the cell height is their
// sum. A negative request height is the em size, a positive one the cell height. Glyphs are
// hinted with the classic (v35) TrueType interpreter, which hints both directions and gives
// the whole-pixel advances GDI uses; monochrome faces render with the mono target.
#include "font/font_face.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumaveil::d3dx9::font {
namespace {

// TEXTMETRIC tmPitchAndFamily bits (the "fixed pitch" bit means variable pitch).
constexpr BYTE kTmpfVariablePitch = 0x01;
constexpr BYTE kTmpfVector = 0x02;
constexpr BYTE kTmpfTrueType = 0x04;

constexpr int kDefaultEmHeight = 16;  // height 0: 12 pt at 96 dpi

// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

long RoundToLong(double v) { return std::lround(v); }

struct Match {
  std::string file, family;
  int index = 0;
};

#ifndef __EMSCRIPTEN__
// The fontconfig configuration, loaded on first use and owned here so that it is released
// at exit (the library's implicit default configuration never is).
FcConfig* Config() {
  struct Owner {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Owner() {
      if (config) FcConfigDestroy(config);
    }
  };
  static Owner owner;
  return owner.config;
}

// Family names fontconfig treats as the request itself (the name and its same-binding
// aliases, e.g. Arial -> Liberation Sans) rather than as a generic fallback.
std::vector<std::string> RequestedFamilies(FcPattern* pattern) {
  std::vector<std::string> names;
  FcPatternIter iter;
  FcPatternIterStart(pattern, &iter);
  if (!FcPatternFindIter(pattern, &iter, FC_FAMILY)) return names;
  int count = FcPatternIterValueCount(pattern, &iter);
  for (int i = 0; i < count; ++i) {
    FcValue value;
    FcValueBinding binding;
    if (FcPatternIterGetValue(pattern, &iter, i, &value, &binding) != FcResultMatch) continue;
    if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
    names.emplace_back(reinterpret_cast<const char*>(value.u.s));
  }
  return names;
}

// False when fontconfig offers no font file at all.
bool MatchFace(const FaceRequest& request, Match* out) {
  FcConfig* config = Config();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (!request.family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
  int weight = request.weight == 0 ? FW_NORMAL : static_cast<int>(std::min(request.weight, 1000u));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  std::vector<std::string> requested = RequestedFamilies(pattern);

  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file && *file;
  if (ok) {
    out->file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
      out->family = reinterpret_cast<const char*>(family);
  }
  FcPatternDestroy(match);
  if (!ok) return false;

  if (!request.family.empty()) {
    bool found = std::any_of(requested.begin(), requested.end(), [&](const std::string& name) {
      return strcasecmp(name.c_str(), out->family.c_str()) == 0;
    });
    if (!found)
      std::fprintf(stderr, "D3DXCreateFontA: no face \"%s\"; using \"%s\"\n", request.family.c_str(),
                   out->family.c_str());
  }
  return true;
}
#else
// The page has no fontconfig: its file system holds one packed face (LUMAVEIL_PACKED_FONT,
// Liberation Sans Bold), which every request gets, as fontconfig would give its closest face.
// The names fontconfig binds to Liberation Sans count as found.
bool MatchFace(const FaceRequest& request, Match* out) {
  out->file = LUMAVEIL_PACKED_FONT;
  out->family = "Liberation Sans";
  out->index = 0;
  static const char* const kAliases[] = {"Liberation Sans", "Arial", "Helvetica", "Arimo"};
  if (!request.family.empty() && std::none_of(std::begin(kAliases), std::end(kAliases), [&](const char* name) {
        return strcasecmp(name, request.family.c_str()) == 0;
      }))
    std::fprintf(stderr, "D3DXCreateFontA: no face \"%s\"; using \"%s\"\n", request.family.c_str(),
                 out->family.c_str());
  return true;
}
#endif

BYTE FamilyFromPanose(const TT_OS2* os2, bool fixedWidth) {
  if (fixedWidth) return FF_MODERN;
  if (!os2 || os2->panose[0] != 2) return FF_DONTCARE;  // not Latin text
  BYTE serif = os2->panose[1];
  if (serif >= 11 && serif <= 13) return FF_SWISS;
  if (serif >= 2 && serif <= 10) return FF_ROMAN;
  return FF_DONTCARE;
}

}  // namespace

uint32_t AnsiToUnicode(uint8_t ch) {
  if (ch >= 0x80 && ch <= 0x9F && kCp1252High[ch - 0x80]) return kCp1252High[ch - 0x80];
  return ch;
}

struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Int32 loadFlags = FT_LOAD_DEFAULT;
  FT_Render_Mode renderMode = FT_RENDER_MODE_NORMAL;
  bool emboldenSynth = false;
  std::array<FT_UInt, 256> latinIndex{};  // U+0000..U+00FF
  std::unordered_map<char32_t, FT_UInt> otherIndex;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  FT_UInt Index(char32_t ch) {
    if (ch < latinIndex.size()) return latinIndex[ch];
    auto [it, fresh] = otherIndex.try_emplace(ch, 0);
    if (fresh) it->second = FT_Get_Char_Index(face, ch);
    return it->second;
  }

  // Loads the glyph outline, hinted and with any synthetic bold applied.
  bool Load(char32_t ch) {
    if (FT_Load_Glyph(face, Index(ch), loadFlags) != 0) return false;
    if (emboldenSynth && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(face->glyph);
    return true;
  }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;

HRESULT FontFace::Open(const FaceRequest& request, std::unique_ptr<FontFace>* out) {
  // 64-bit so that INT_MIN and huge widths cannot overflow.
  long long height = request.height == 0 ? -kDefaultEmHeight : request.height;
  if (std::llabs(height) > kMaxFontHeight || request.width > static_cast<unsigned>(kMaxFontHeight)) {
    std::fprintf(stderr, "D3DXCreateFontA: height %d / width %u out of range (at most %d pixels)\n", request.height,
                 request.width, kMaxFontHeight);
    return D3DERR_INVALIDCALL;
  }

  Match match;
  if (!MatchFace(request, &match)) {
    std::fprintf(stderr, "D3DXCreateFontA: fontconfig finds no font file\n");
    return E_FAIL;
  }

  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) {
    std::fprintf(stderr, "D3DXCreateFontA: FreeType does not initialise\n");
    return E_FAIL;
  }
  FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
  FT_Property_Set(impl->library, "truetype", "interpreter-version", &interpreter);
  if (FT_New_Face(impl->library, match.file.c_str(), match.index, &impl->face) != 0 || !FT_IS_SCALABLE(impl->face) ||
      impl->face->units_per_EM == 0) {
    std::fprintf(stderr, "D3DXCreateFontA: FreeType cannot open \"%s\"\n", match.file.c_str());
    return E_FAIL;
  }
  FT_Face face = impl->face;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double upem = face->units_per_EM;
  double winAscent = os2 ? os2->usWinAscent : 0;
  double winDescent = os2 ? os2->usWinDescent : 0;
  if (winAscent + winDescent <= 0) {
    winAscent = face->ascender;
    winDescent = -face->descender;
  }
  if (winAscent + winDescent <= 0) {
    winAscent = upem;
    winDescent = 0;
  }

  TEXTMETRICA tm{};
  double ppem;  // em size in pixels
  if (height < 0) {
    ppem = static_cast<double>(-height);
    tm.tmAscent = RoundToLong(winAscent * ppem / upem);
    tm.tmDescent = RoundToLong(winDescent * ppem / upem);
  } else {
    ppem = static_cast<double>(height) * upem / (winAscent + winDescent);
    tm.tmAscent = RoundToLong(winAscent * static_cast<double>(height) / (winAscent + winDescent));
    tm.tmDescent = static_cast<LONG>(height) - tm.tmAscent;
  }
  ppem = std::max(ppem, 1.0);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - RoundToLong(ppem));
  tm.tmExternalLeading = 0;

  double avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
  double xppem = request.width ? request.width * upem / avgUnits : ppem;
  xppem = std::max(xppem, 1.0);
  if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(xppem * 64)),
                       static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0) {
    std::fprintf(stderr, "D3DXCreateFontA: FreeType cannot size \"%s\"\n", match.file.c_str());
    return E_FAIL;
  }

  bool wantBold = request.weight >= FW_SEMIBOLD;
  bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= FW_SEMIBOLD);
  bool faceItalic = face->style_flags & FT_STYLE_FLAG_ITALIC;
  impl->emboldenSynth = wantBold && !faceBold;
  if (request.italic && !faceItalic) {
    FT_Matrix shear = {0x10000, 0x3333, 0, 0x10000};  // x += 0.2 y
    FT_Set_Transform(face, &shear, nullptr);
  }
  impl->loadFlags = request.antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
  impl->renderMode = request.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;

  std::unique_ptr<FontFace> result(new FontFace(std::move(impl)));
  Impl& im = *result->impl_;
  for (char32_t ch = 0; ch < 256; ++ch) im.latinIndex[ch] = FT_Get_Char_Index(face, ch);
  for (char32_t ch = 0; ch < 256; ++ch) result->latinAdvances_[ch] = result->Measure(ch);
  // The widest character of the ANSI code page, as TEXTMETRICA describes it.
  int maxAdvance = 0;
  for (int byte = 0; byte < 256; ++byte)
    maxAdvance = std::max(maxAdvance, result->Advance(AnsiToUnicode(static_cast<uint8_t>(byte))));

  tm.tmAveCharWidth = request.width ? static_cast<LONG>(request.width) : RoundToLong(avgUnits * xppem / upem);
  tm.tmMaxCharWidth = std::max<LONG>(maxAdvance, RoundToLong(face->max_advance_width * xppem / upem));
  if (im.emboldenSynth)
    tm.tmWeight = static_cast<LONG>(request.weight);
  else
    tm.tmWeight = os2 && os2->usWeightClass ? os2->usWeightClass : (faceBold ? FW_BOLD : FW_NORMAL);
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 30;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 31;
  tm.tmBreakChar = 32;
  tm.tmItalic = request.italic || faceItalic ? 255 : 0;
  tm.tmUnderlined = 0;
  tm.tmStruckOut = 0;
  bool fixedWidth = FT_IS_FIXED_WIDTH(face);
  BYTE familyBits = request.pitchAndFamily & 0xF0;
  if (familyBits == FF_DONTCARE) familyBits = FamilyFromPanose(os2, fixedWidth);
  tm.tmPitchAndFamily = static_cast<BYTE>(familyBits | kTmpfVector | (FT_IS_SFNT(face) ? kTmpfTrueType : 0) |
                                          (fixedWidth ? 0 : kTmpfVariablePitch));
  tm.tmCharSet = request.charSet == DEFAULT_CHARSET ? ANSI_CHARSET : request.charSet;

  result->metrics_ = tm;
  result->family_ = match.family;
  result->file_ = match.file;
  *out = std::move(result);
  return D3D_OK;
}

int FontFace::Measure(char32_t ch) {
  const int advance = impl_->Load(ch) ? static_cast<int>((impl_->face->glyph->advance.x + 32) >> 6) : 0;
  return std::max(advance, 0);
}

int FontFace::Advance(char32_t ch) {
  if (ch < latinAdvances_.size()) return latinAdvances_[ch];
  auto [it, fresh] = otherAdvances_.try_emplace(ch, 0);
  if (fresh) it->second = Measure(ch);
  return it->second;
}

unsigned FontFace::GlyphIndex(char32_t ch) { return impl_->Index(ch); }

bool FontFace::HasGlyph(char32_t ch) const { return FT_Get_Char_Index(impl_->face, ch) != 0; }

std::vector<char32_t> FontFace::CharactersOfGlyphs(unsigned first, unsigned last) const {
  std::vector<char32_t> out;
  FT_UInt glyph = 0;
  for (FT_ULong ch = FT_Get_First_Char(impl_->face, &glyph); glyph != 0; ch = FT_Get_Next_Char(impl_->face, ch, &glyph))
    if (glyph >= first && glyph <= last) out.push_back(static_cast<char32_t>(ch));
  return out;
}

bool FontFace::Render(char32_t ch, GlyphBitmap* out) {
  *out = GlyphBitmap{};
  FT_GlyphSlot slot = impl_->face->glyph;
  if (!impl_->Load(ch)) return false;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, impl_->renderMode) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out->left = slot->bitmap_left;
  out->top = -slot->bitmap_top;
  out->width = static_cast<int>(bitmap.width);
  out->height = static_cast<int>(bitmap.rows);
  out->coverage.assign(static_cast<size_t>(out->width) * out->height, 0);
  for (int y = 0; y < out->height; ++y) {
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* dst = out->coverage.data() + static_cast<size_t>(y) * out->width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < out->width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (bitmap.num_grays == 256) {
      std::memcpy(dst, row, static_cast<size_t>(out->width));
    } else {
      int maxGray = std::max<int>(1, bitmap.num_grays - 1);
      for (int x = 0; x < out->width; ++x) dst[x] = static_cast<uint8_t>(row[x] * 255 / maxGray);
    }
  }
  return true;
}

}  // namespace lumaveil::d3dx9::font
