// A font face for ID3DXFont: the fontconfig match for a LOGFONT-style request, opened with
// FreeType at the requested pixel size, with GDI-style metrics and per-character advances.
//
// Characters are Unicode code points: every one the face has a glyph for draws (others draw as
// its missing-glyph box). The TEXTMETRICA metrics describe the ANSI code page (Windows-1252), as
// GDI's do. Sizes are whole pixels; y grows downwards. A glyph's box is given relative to the
// pen position on the baseline.
#pragma once

#include <d3d9.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "font/text_layout.h"

namespace lumaveil::d3dx9::font {

struct FaceRequest {
  std::string family;   // face name; empty = the default face
  int height = 0;       // < 0: em height in pixels; > 0: cell height (ascent + descent); 0: default
  unsigned width = 0;   // average character width in pixels; 0 = the face's own proportions
  unsigned weight = 0;  // FW_*; >= FW_SEMIBOLD asks for a bold face
  bool italic = false;
  bool antialiased = false;  // coverage in 256 levels; otherwise monochrome (0 or 255)
  BYTE charSet = 0;
  BYTE pitchAndFamily = 0;
};

// Largest cell or em height (and average width) accepted, in pixels. Bounds the glyph
// atlas: 256 characters at this size take at most about 160 MB of texture.
inline constexpr int kMaxFontHeight = 512;

struct GlyphBitmap {
  int left = 0, top = 0;          // box origin relative to the pen on the baseline (top < 0 above it)
  int width = 0, height = 0;      // box size in pixels
  std::vector<uint8_t> coverage;  // width * height bytes, rows top to bottom, 0..255
};

class FontFace final : public CharAdvances {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Matches and opens the face. Returns D3D_OK, D3DERR_INVALIDCALL (size out of range) or
  // E_FAIL (no font file found or FreeType cannot open it). A request whose family is
  // neither present nor aliased by fontconfig falls back to fontconfig's best match with a
  // one-line notice on stderr.
  static HRESULT Open(const FaceRequest& request, std::unique_ptr<FontFace>* out);

  const TEXTMETRICA& Metrics() const { return metrics_; }
  const std::string& Family() const { return family_; }  // family of the face actually opened
  const std::string& File() const { return file_; }

  // Integer pen advance of a character in pixels (hinted, rounded): U+0000..U+00FF from a table
  // made when the face opens, others measured once when first asked for.
  int Advance(char32_t ch) override;
  // The face's glyph index for a character (0: the face lacks it).
  unsigned GlyphIndex(char32_t ch);
  // The same question without remembering the answer (for scans over many characters).
  bool HasGlyph(char32_t ch) const;
  // The characters whose glyph index lies in [first, last], from the face's character map.
  std::vector<char32_t> CharactersOfGlyphs(unsigned first, unsigned last) const;

  // Renders one character. False (and *out empty) if FreeType fails on it.
  bool Render(char32_t ch, GlyphBitmap* out);

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  int Measure(char32_t ch);  // FreeType's hinted advance, rounded

  std::unique_ptr<Impl> impl_;
  TEXTMETRICA metrics_{};
  std::string family_, file_;
  std::array<int, 256> latinAdvances_{};  // U+0000..U+00FF
  std::unordered_map<char32_t, int> otherAdvances_;
};

// Windows-1252 byte to Unicode code point (undefined bytes map to themselves).
uint32_t AnsiToUnicode(uint8_t ch);

}  // namespace lumaveil::d3dx9::font
