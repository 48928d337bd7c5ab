// Whole surfaces in and out through the public interface: a surface that cannot be locked (a
// render target, the back buffer, a default-pool level) goes through a system-memory copy.
#pragma once

#include "pixels.h"

namespace lumaveil::d3dx9::texture {

// The surface's texels as stored, in *format.
HRESULT ReadSurface(IDirect3DSurface9* surface, D3DFORMAT* format, Level* out);
// The same as 0xAARRGGBB; D3DERR_NOTAVAILABLE for a format the pixel layer cannot read.
HRESULT ReadSurfaceArgb(IDirect3DSurface9* surface, ArgbImage* out);
// The part `r` of a picture (r inside it).
ArgbImage Crop(const ArgbImage& image, const RECT& r);
// Writes `image` (the size of `r`) into the rectangle `r` of the surface, in the surface's
// format. A DXT surface is re-encoded whole around the rectangle.
HRESULT WriteSurfaceRect(IDirect3DSurface9* surface, const RECT& r, const ArgbImage& image);

}  // namespace lumaveil::d3dx9::texture
