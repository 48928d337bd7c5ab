// <d3dx9core.h>: D3DX buffers, the sprite and the font. Included by <d3dx9.h>.
#pragma once

#include <d3d9.h>

#include "d3dx9math.h"

struct ID3DXBuffer;
struct ID3DXFont;
struct ID3DXSprite;
struct ID3DXLine;
struct ID3DXRenderToSurface;
typedef ID3DXBuffer* LPD3DXBUFFER;
typedef ID3DXFont* LPD3DXFONT;
typedef ID3DXSprite* LPD3DXSPRITE;
typedef ID3DXLine* LPD3DXLINE;
typedef ID3DXRenderToSurface* LPD3DXRENDERTOSURFACE;

DEFINE_GUID(IID_ID3DXBuffer, 0x8BA5FB08, 0x5195, 0x40E2, 0xAC, 0x58, 0x0D, 0x98, 0x9C, 0x3A, 0x01, 0x02);
DEFINE_GUID(IID_ID3DXSprite, 0xBA0B762D, 0x7D28, 0x43EC, 0xB9, 0xDC, 0x2F, 0x84, 0x44, 0x3B, 0x06, 0x14);
DEFINE_GUID(IID_ID3DXLine, 0xD379BA7F, 0x9042, 0x4AC4, 0x9F, 0x5E, 0x58, 0x19, 0x2A, 0x4C, 0x6B, 0xD8);
DEFINE_GUID(IID_ID3DXRenderToSurface, 0x6985F346, 0x2C3D, 0x43B3, 0xBE, 0x8B, 0xDA, 0xAE, 0x8A, 0x03, 0xD8, 0x94);
DEFINE_GUID(IID_ID3DXFont, 0xD79DBB70, 0x5F21, 0x4D36, 0xBB, 0xC2, 0xFF, 0x52, 0x5C, 0x21, 0x3C, 0xDC);

// >>ID3DXBuffer: a reference-counted block of bytes (error text, compiled code).
struct ID3DXBuffer : IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;  // bytes
};

HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);

// >>ID3DXSprite: textured quads batched between Begin and End and drawn through the device.
#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)           // Begin/End neither save nor restore the device state
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)  // Begin sets no render, stage or sampler state
#define D3DXSPRITE_OBJECTSPACE (1 << 2)              // the device's transforms place the sprites (else screen pixels)
#define D3DXSPRITE_BILLBOARD (1 << 3)                // each sprite faces the viewer of SetWorldViewLH/RH
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1 << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1 << 7)
#define D3DXSPRITE_DO_NOT_ADDREF_TEXTURE (1 << 8)  // batched textures are not referenced

struct ID3DXSprite : IUnknown {
  virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* ppDevice) = 0;
  virtual HRESULT GetTransform(D3DXMATRIX* pTransform) = 0;
  // The matrix every sprite's corners go through (row vectors: corner * Transform).
  virtual HRESULT SetTransform(const D3DXMATRIX* pTransform) = 0;
  // World and view of the scene, for billboards and depth sorting (NULL keeps the current one).
  virtual HRESULT SetWorldViewRH(const D3DXMATRIX* pWorld, const D3DXMATRIX* pView) = 0;
  virtual HRESULT SetWorldViewLH(const D3DXMATRIX* pWorld, const D3DXMATRIX* pView) = 0;
  virtual HRESULT Begin(DWORD Flags) = 0;  // D3DXSPRITE_*; inside BeginScene/EndScene
  // Queues pSrcRect of the texture (NULL: all of level 0) with pCenter (NULL: its top-left)
  // at pPosition (NULL: the origin), its texels modulated by Color.
  virtual HRESULT Draw(LPDIRECT3DTEXTURE9 pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                       const D3DXVECTOR3* pPosition, D3DCOLOR Color) = 0;
  virtual HRESULT Flush() = 0;  // draws what is queued
  virtual HRESULT End() = 0;    // Flush, then the device state as Begin found it
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

HRESULT WINAPI D3DXCreateSprite(LPDIRECT3DDEVICE9 pDevice, LPD3DXSPRITE* ppSprite);

// >>ID3DXLine: line strips of any width drawn as triangles, optionally stippled by a
// 32-bit pattern (bit 0 first, each bit PatternScale pixels long) and antialiased.
struct ID3DXLine : IUnknown {
  virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* ppDevice) = 0;
  virtual HRESULT Begin() = 0;  // optional: Draw outside Begin/End begins and ends itself
  // A strip through screen points (pixels).
  virtual HRESULT Draw(const D3DXVECTOR2* pVertexList, DWORD dwVertexListCount, D3DCOLOR Color) = 0;
  // A strip through points taken to the screen by pTransform (to clip space) and the viewport.
  virtual HRESULT DrawTransform(const D3DXVECTOR3* pVertexList, DWORD dwVertexListCount, const D3DXMATRIX* pTransform,
                                D3DCOLOR Color) = 0;
  virtual HRESULT SetPattern(DWORD dwPattern) = 0;
  virtual DWORD GetPattern() = 0;
  virtual HRESULT SetPatternScale(FLOAT fPatternScale) = 0;
  virtual FLOAT GetPatternScale() = 0;
  virtual HRESULT SetWidth(FLOAT fWidth) = 0;
  virtual FLOAT GetWidth() = 0;
  virtual HRESULT SetAntialias(BOOL bAntialias) = 0;
  virtual BOOL GetAntialias() = 0;
  // TRUE: the width is measured along the minor axis, as OpenGL's wide lines; FALSE: across
  // the line, as a rectangle around it.
  virtual HRESULT SetGLLines(BOOL bGLLines) = 0;
  virtual BOOL GetGLLines() = 0;
  virtual HRESULT End() = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

HRESULT WINAPI D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, LPD3DXLINE* ppLine);

// >>ID3DXRenderToSurface: a scene drawn into any surface (a texture level, a plain surface)
// with a depth buffer of its own; the device's render target, depth buffer and viewport are
// put back at EndScene.
typedef struct _D3DXRTS_DESC {
  UINT Width;
  UINT Height;
  D3DFORMAT Format;
  BOOL DepthStencil;
  D3DFORMAT DepthStencilFormat;
} D3DXRTS_DESC, *LPD3DXRTS_DESC;

struct ID3DXRenderToSurface : IUnknown {
  virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* ppDevice) = 0;
  virtual HRESULT GetDesc(D3DXRTS_DESC* pDesc) = 0;
  // pViewport NULL: the whole surface. A surface that is no render target is drawn through
  // one and copied in at EndScene.
  virtual HRESULT BeginScene(LPDIRECT3DSURFACE9 pSurface, const D3DVIEWPORT9* pViewport) = 0;
  // MipFilter (D3DX_FILTER_*): regenerates the levels below a texture level drawn into;
  // D3DX_FILTER_NONE leaves them.
  virtual HRESULT EndScene(DWORD MipFilter) = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

HRESULT WINAPI D3DXCreateRenderToSurface(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, D3DFORMAT Format,
                                         BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                         LPD3DXRENDERTOSURFACE* ppRenderToSurface);

// >>ID3DXFont
typedef struct _D3DXFONT_DESCA {
  INT Height;   // < 0: character height in pixels; > 0: cell height
  UINT Width;   // 0: the face's own proportions
  UINT Weight;  // FW_*
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;  // ANTIALIASED_QUALITY (4) and CLEARTYPE_QUALITY (5) smooth the glyphs
  BYTE PitchAndFamily;
  CHAR FaceName[32];
} D3DXFONT_DESCA, *LPD3DXFONT_DESCA;

typedef struct _D3DXFONT_DESCW {
  INT Height;
  UINT Width;
  UINT Weight;
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  WCHAR FaceName[32];
} D3DXFONT_DESCW, *LPD3DXFONT_DESCW;

#ifdef UNICODE
typedef D3DXFONT_DESCW D3DXFONT_DESC;
typedef LPD3DXFONT_DESCW LPD3DXFONT_DESC;
#else
typedef D3DXFONT_DESCA D3DXFONT_DESC;
typedef LPD3DXFONT_DESCA LPD3DXFONT_DESC;
#endif

struct ID3DXFont : IUnknown {
  virtual HRESULT GetDevice(LPDIRECT3DDEVICE9* ppDevice) = 0;
  virtual HRESULT GetDescA(D3DXFONT_DESCA* pDesc) = 0;
  virtual HRESULT GetDescW(D3DXFONT_DESCW* pDesc) = 0;
  virtual BOOL GetTextMetricsA(TEXTMETRICA* pTextMetrics) = 0;
  virtual BOOL GetTextMetricsW(TEXTMETRICW* pTextMetrics) = 0;
  virtual HDC GetDC() = 0;
  virtual HRESULT GetGlyphData(UINT Glyph, LPDIRECT3DTEXTURE9* ppTexture, RECT* pBlackBox, POINT* pCellInc) = 0;
  virtual HRESULT PreloadCharacters(UINT First, UINT Last) = 0;
  virtual HRESULT PreloadGlyphs(UINT First, UINT Last) = 0;
  virtual HRESULT PreloadTextA(LPCSTR pString, INT Count) = 0;
  virtual HRESULT PreloadTextW(LPCWSTR pString, INT Count) = 0;
  // Draws (or with DT_CALCRECT measures) `pString` in `pRect` with the DT_* `Format` and
  // `Color` (modulating the glyph coverage). Count -1: NUL-terminated. Returns the height
  // of the text in pixels, 0 on failure. pSprite may be NULL. The bytes are the ANSI code
  // page (Windows-1252).
  virtual INT DrawTextA(LPD3DXSPRITE pSprite, LPCSTR pString, INT Count, LPRECT pRect, DWORD Format,
                        D3DCOLOR Color) = 0;
  // The same for WCHAR text (Count in WCHARs): any character the face has; one it lacks draws
  // as its missing-glyph box, a WCHAR that is no code point as the default character.
  virtual INT DrawTextW(LPD3DXSPRITE pSprite, LPCWSTR pString, INT Count, LPRECT pRect, DWORD Format,
                        D3DCOLOR Color) = 0;
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;

  // The generic names of the methods that take or give strings.
#ifdef UNICODE
  HRESULT GetDesc(D3DXFONT_DESCW* pDesc) { return GetDescW(pDesc); }
  HRESULT PreloadText(LPCWSTR pString, INT Count) { return PreloadTextW(pString, Count); }
#else
  HRESULT GetDesc(D3DXFONT_DESCA* pDesc) { return GetDescA(pDesc); }
  HRESULT PreloadText(LPCSTR pString, INT Count) { return PreloadTextA(pString, Count); }
#endif
};

HRESULT WINAPI D3DXCreateFontA(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality, DWORD PitchAndFamily,
                               LPCSTR pFaceName, LPD3DXFONT* ppFont);
HRESULT WINAPI D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCA* pDesc, LPD3DXFONT* ppFont);
HRESULT WINAPI D3DXCreateFontW(LPDIRECT3DDEVICE9 pDevice, INT Height, UINT Width, UINT Weight, UINT MipLevels,
                               BOOL Italic, DWORD CharSet, DWORD OutputPrecision, DWORD Quality, DWORD PitchAndFamily,
                               LPCWSTR pFaceName, LPD3DXFONT* ppFont);
HRESULT WINAPI D3DXCreateFontIndirectW(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCW* pDesc, LPD3DXFONT* ppFont);

// The generic names: the W forms with UNICODE, the A forms without (font->DrawText(...) through
// the DrawText macro, as <windows.h> defines it for GDI's DrawText).
#ifdef UNICODE
#define D3DXCreateFont D3DXCreateFontW
#define D3DXCreateFontIndirect D3DXCreateFontIndirectW
#ifndef DrawText
#define DrawText DrawTextW
#endif
#else
#define D3DXCreateFont D3DXCreateFontA
#define D3DXCreateFontIndirect D3DXCreateFontIndirectA
#ifndef DrawText
#define DrawText DrawTextA
#endif
#endif
