// Creating resources, declarations and shaders; render-target binding; surface copies
// (StretchRect, GetRenderTargetData, UpdateSurface, ColorFill).
#include <algorithm>
#include <cstring>
#include <vector>

#include "caps.h"
#include "core/format.h"
#include "core/resolve.h"
#include "cube_texture.h"
#include "device.h"
#include "fault_injection.h"
#include "fvf_declaration.h"
#include "index_buffer.h"
#include "pipeline.h"
#include "query.h"
#include "shader_object.h"
#include "surface.h"
#include "swap_chain.h"
#include "texture.h"
#include "vertex_buffer.h"
#include "vertex_declaration.h"
#include "volume_texture.h"
#include "win32_device.h"

namespace lumaveil::d3d9 {

namespace {

// Relies on the numeric order of the D3DPOOL values, default, managed, system memory, scratch, so
// the range test admits exactly those four and rejects a stray integer cast to the type.
bool ValidPool(D3DPOOL pool) { return pool >= D3DPOOL_DEFAULT && pool <= D3DPOOL_SCRATCH; }

// Whole-surface rectangle when `r` is null; false when `r` is outside or empty.
bool ResolveRect(const RECT* r, const Surface* s, RECT* out) {
  // Callers pass their application's rectangle pointer straight through, so null is an ordinary
  // input that gives the full extent. On a false return *out is not written, so a caller must test
  // the result before using the rectangle.
  if (!r) {
    *out = {0, 0, LONG(s->width()), LONG(s->height())};
    return true;
  }
  // Left below right together with right within the width also bounds left, so no separate test
  // for it is needed. On a 64 wide surface, left 64 and right 65 fails on right, and left 10 with
  // right 10 fails as empty. Inverted rectangles are rejected, not swapped.
  if (r->left < 0 || r->top < 0 || r->left >= r->right || r->top >= r->bottom || r->right > LONG(s->width()) ||
      r->bottom > LONG(s->height()))
    return false;
  *out = *r;
  return true;
}

// A stand-alone default-pool surface: a render target or a depth-stencil buffer.
SurfaceDesc DefaultPoolSurface(D3DFORMAT format, UINT width, UINT height, DWORD usage, D3DMULTISAMPLE_TYPE ms,
                               bool lockable) {
  // The pool is fixed because CreateRenderTarget and CreateDepthStencilSurface, the two callers,
  // take no pool argument. They check size, format and multisampling before coming here; nothing
  // is checked at this point.
  SurfaceDesc desc;
  desc.format = format;
  desc.width = width;
  desc.height = height;
  desc.usage = usage;
  desc.pool = D3DPOOL_DEFAULT;
  desc.multisample = ms;
  desc.lockable = lockable;
  return desc;
}

// The checks CreateTexture and CreateCubeTexture share: size, pool, levels (0, or any with
// D3DUSAGE_AUTOGENMIPMAP: the full chain, written back), usage and format.
HRESULT CheckTextureArgs(const char* call, UINT width, UINT height, UINT* levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool) {
  // CreateCubeTexture passes its edge as both width and height, so the limits and the chain length
  // hold for each face without a separate version of these checks.
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || !ValidPool(pool))
    return Fail(D3DERR_INVALIDCALL, call, "bad size or pool");
  UINT chain = LevelChain::FullChain(width, height);
  // Both accepted level counts, 0 and 1, are replaced by the full chain, so the constructor that
  // receives levels reserves room for the generated levels too. The request for more than one
  // level must be refused before that overwrite, since afterwards the caller's number is gone.
  if (usage & D3DUSAGE_AUTOGENMIPMAP) {
    // The application sees the top level alone; the device keeps the whole chain behind it.
    if (*levels > 1) return Fail(D3DERR_INVALIDCALL, call, "automatic mip generation takes levels 0 or 1");
    if (pool == D3DPOOL_SYSTEMMEM) return Fail(D3DERR_INVALIDCALL, call, "automatic mip generation in system memory");
    *levels = chain;
  }
  // After this line *levels is the real count that the texture constructor receives; zero never
  // leaves this function on success. The comparison with the chain must come after the
  // replacement, and a generated chain passes it because it equals the limit.
  if (*levels == 0) *levels = chain;
  if (*levels > chain) return Fail(D3DERR_INVALIDCALL, call, "more levels than the mip chain has");
  if (usage & (D3DUSAGE_DMAP | D3DUSAGE_DEPTHSTENCIL)) return NotBuilt(call);
  // Render-target textures are held to the narrower list of colour target formats and to the
  // default pool, while other textures may use any pool that passed ValidPool.
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (pool != D3DPOOL_DEFAULT || !IsColorTargetFormat(format))
      return Fail(D3DERR_INVALIDCALL, call,
                  "render-target textures are X8R8G8B8/A8R8G8B8 or a float format in the default pool");
  } else if (!IsTextureFormat(format)) {
    return Fail(D3DERR_INVALIDCALL, call, "unsupported texture format");
  }
  // Or-ing the sizes tests both at once: a low bit set in either one survives. For 256 by 66 the
  // result is 322, whose low two bits are 2, so it is refused; 256 by 64 gives 320 and passes.
  // Only the top level is tested, since smaller levels of a valid chain drop below 4 texels.
  if (GetFormatInfo(format).kind == FormatKind::Block && ((width | height) & 3))
    return Fail(D3DERR_INVALIDCALL, call, "DXT textures need sizes that are multiples of 4");
  return D3D_OK;
}

}  // namespace

// The steps run in a fixed order: the out pointer is checked and cleared first, so later failures
// leave the caller with null instead of a stale pointer, and the object is allocated only when
// each check has passed. The other texture and buffer creators follow the same pattern.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** out, HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateTexture", "null pointer");
  *out = nullptr;
  if (shared) return Fail(D3DERR_INVALIDCALL, "CreateTexture", "shared handles are not supported");
  // The injected failure comes before the argument checks, so while it is active even a call with
  // bad arguments reports out of video memory.
  if (win32::ShouldFail("CreateTexture"))
    return Fail(D3DERR_OUTOFVIDEOMEMORY, "CreateTexture", "made to fail by LUMAVEIL_FAIL");
  // levels goes in by address and comes back as the actual number of levels, with 0 and automatic
  // generation already resolved. The constructor call below depends on this having run.
  if (HRESULT hr = CheckTextureArgs("CreateTexture", width, height, &levels, usage, format, pool); FAILED(hr))
    return hr;
  *out = new Texture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9** out, HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateCubeTexture", "null pointer");
  *out = nullptr;
  if (shared) return Fail(D3DERR_INVALIDCALL, "CreateCubeTexture", "shared handles are not supported");
  if (win32::ShouldFail("CreateCubeTexture"))
    return Fail(D3DERR_OUTOFVIDEOMEMORY, "CreateCubeTexture", "made to fail by LUMAVEIL_FAIL");
  // A cube has square faces, so one edge stands for both dimensions, and levels is rewritten here
  // just as it is for 2D textures.
  if (HRESULT hr = CheckTextureArgs("CreateCubeTexture", edge, edge, &levels, usage, format, pool); FAILED(hr))
    return hr;
  *out = new CubeTexture(this, edge, levels, usage, format, pool);
  return D3D_OK;
}

// Checks its own arguments instead of using CheckTextureArgs, because a third extent enters both
// the size limit and the chain length, and because volumes have their own extent limit and format
// list.
HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DVolumeTexture9** out, HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateVolumeTexture", "null pointer");
  *out = nullptr;
  if (shared) return Fail(D3DERR_INVALIDCALL, "CreateVolumeTexture", "shared handles are not supported");
  if (win32::ShouldFail("CreateVolumeTexture"))
    return Fail(D3DERR_OUTOFVIDEOMEMORY, "CreateVolumeTexture", "made to fail by LUMAVEIL_FAIL");
  if (width == 0 || height == 0 || depth == 0 || width > kMaxVolumeExtent || height > kMaxVolumeExtent ||
      depth > kMaxVolumeExtent || !ValidPool(pool))
    return Fail(D3DERR_INVALIDCALL, "CreateVolumeTexture", "bad size or pool");
  UINT chain = VolumeTexture::FullChain(width, height, depth);
  // Zero asks for the full chain. It is resolved before the comparison below and before
  // construction, so the constructor receives a count from 1 to chain.
  if (levels == 0) levels = chain;
  if (levels > chain) return Fail(D3DERR_INVALIDCALL, "CreateVolumeTexture", "more levels than the mip chain has");
  // Target and depth usages are invalid for a volume whatever else is asked, so they are tested
  // ahead of the usages that merely return NotBuilt. A call combining both kinds gets the
  // invalid-call error.
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
    return Fail(D3DERR_INVALIDCALL, "CreateVolumeTexture", "volume textures are neither targets nor depth buffers");
  if (usage & (D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DMAP)) return NotBuilt("CreateVolumeTexture");
  if (!IsVolumeFormat(format))
    return Fail(D3DERR_INVALIDCALL, "CreateVolumeTexture", "unsupported volume texture format");
  *out = new VolumeTexture(this, width, height, depth, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                   HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateVertexBuffer", "null pointer");
  *out = nullptr;
  if (win32::ShouldFail("CreateVertexBuffer"))
    return Fail(D3DERR_OUTOFVIDEOMEMORY, "CreateVertexBuffer", "made to fail by LUMAVEIL_FAIL");
  // The limit is 256 shifted left by 20, which is 268435456 bytes or 256 MiB. A length of exactly
  // that is accepted, and one byte more is refused.
  if (shared || length == 0 || length > (256u << 20) || !ValidPool(pool))
    return Fail(D3DERR_INVALIDCALL, "CreateVertexBuffer", "bad length, pool or shared handle");
  *out = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                                  HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateIndexBuffer", "null pointer");
  *out = nullptr;
  if (win32::ShouldFail("CreateIndexBuffer"))
    return Fail(D3DERR_OUTOFVIDEOMEMORY, "CreateIndexBuffer", "made to fail by LUMAVEIL_FAIL");
  // Applies the same length limit as vertex buffers. The format must be one of the two index
  // widths, because it decides how the bytes are later read as indices.
  if (shared || length == 0 || length > (256u << 20) || !ValidPool(pool) ||
      (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return Fail(D3DERR_INVALIDCALL, "CreateIndexBuffer", "bad length, format, pool or shared handle");
  *out = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, DWORD quality,
                                   BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateRenderTarget", "null pointer");
  *out = nullptr;
  // CheckMultisample fills this with the number of quality levels for the format and sample type.
  // Valid qualities run from 0 to levels - 1, so with one level only quality 0 passes.
  DWORD levels = 0;
  // The order inside this condition matters: the quality comparison reads levels, so it has to
  // stand after the CheckMultisample call that writes it. A lockable target must also be single
  // sampled.
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      !IsColorTargetFormat(format) || FAILED(CheckMultisample(format, ms, &levels)) || quality >= levels ||
      (lockable && ms != D3DMULTISAMPLE_NONE))
    return Fail(D3DERR_INVALIDCALL, "CreateRenderTarget", "bad size, format or multisampling");
  *out = new Surface(this, DefaultPoolSurface(format, width, height, D3DUSAGE_RENDERTARGET, ms, lockable != FALSE),
                     nullptr, false);
  return D3D_OK;
}

// The unnamed BOOL is the caller's discard flag, which has no effect here. The surface is
// described as not lockable.
HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                          DWORD quality, BOOL, IDirect3DSurface9** out, HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateDepthStencilSurface", "null pointer");
  *out = nullptr;
  DWORD levels = 0;
  // Differs from the render-target check in its format list and in having no lockable rule;
  // quality again depends on levels having been written by CheckMultisample earlier in the same
  // condition.
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      !IsDepthFormat(format) || FAILED(CheckMultisample(format, ms, &levels)) || quality >= levels)
    return Fail(D3DERR_INVALIDCALL, "CreateDepthStencilSurface", "bad size, format or multisampling");
  *out = new Surface(this, DefaultPoolSurface(format, width, height, D3DUSAGE_DEPTHSTENCIL, ms, false), nullptr, false);
  return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** out, HANDLE* shared) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateOffscreenPlainSurface", "null pointer");
  *out = nullptr;
  // Takes the formats of ordinary textures, not just colour targets, and every pool except
  // managed. ColorFill therefore has to cope with surfaces whose texels are not 32-bit colours.
  if (shared || width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      !IsTextureFormat(format) || !ValidPool(pool) || pool == D3DPOOL_MANAGED)
    return Fail(D3DERR_INVALIDCALL, "CreateOffscreenPlainSurface", "bad size, format or pool");
  if (GetFormatInfo(format).kind == FormatKind::Block && ((width | height) & 3))
    return Fail(D3DERR_INVALIDCALL, "CreateOffscreenPlainSurface", "DXT sizes must be multiples of 4");
  // Usage, multisampling and lockability are not set, so they keep the defaults of SurfaceDesc.
  SurfaceDesc desc;
  desc.format = format;
  desc.width = width;
  desc.height = height;
  desc.pool = pool;
  *out = new Surface(this, desc, nullptr, false);
  return D3D_OK;
}

// Copies without scaling or converting, so formats must match and the source rectangle's size is
// also the destination's. UpdateTexture calls this once for each level with a null rectangle and
// point, so a rule added here also applies to whole texture updates.
HRESULT Device::UpdateSurface(IDirect3DSurface9* src_if, const RECT* src_rect, IDirect3DSurface9* dst_if,
                              const POINT* dst_point) {
  if (!src_if || !dst_if) return Fail(D3DERR_INVALIDCALL, "UpdateSurface", "null surface");
  Surface* src = AsSurface(src_if);
  Surface* dst = AsSurface(dst_if);
  if (src == dst || src->desc().pool != D3DPOOL_SYSTEMMEM || dst->desc().pool != D3DPOOL_DEFAULT)
    return Fail(D3DERR_INVALIDCALL, "UpdateSurface",
                "two different surfaces, the source in system memory and the destination in the default pool");
  RECT r;
  // ResolveRect stands first because it fills r, which everything after this condition uses. Depth
  // and multisampled surfaces are refused since the copy below treats each row as plain texels or
  // blocks.
  if (!ResolveRect(src_rect, src, &r) || src->format() != dst->format() || src->samples() > 1 || dst->samples() > 1 ||
      src->is_depth() || dst->is_depth())
    return Fail(D3DERR_INVALIDCALL, "UpdateSurface", "bad rectangle or mismatched surfaces");
  LONG dx = dst_point ? dst_point->x : 0, dy = dst_point ? dst_point->y : 0;
  LONG w = r.right - r.left, h = r.bottom - r.top;
  // The right and bottom edges are exclusive, so a copy may end exactly at the border. With a 64
  // wide destination, dx 48 and w 16 fits, while dx 49 does not.
  if (dx < 0 || dy < 0 || dx + w > LONG(dst->width()) || dy + h > LONG(dst->height()))
    return Fail(D3DERR_INVALIDCALL, "UpdateSurface", "destination outside the surface");
  FormatInfo info = GetFormatInfo(src->format());
  if (info.kind == FormatKind::Block) {
    // One test covers four coordinates: a low bit set in any of them survives the or. Left 4, top
    // 0, dx 8 and dy 6 combine to 14, whose low two bits are 2, so the copy is refused.
    if ((r.left | r.top | dx | dy) & 3)
      return Fail(D3DERR_INVALIDCALL, "UpdateSurface", "DXT copies are block aligned");
    // From here rows are rows of 4 by 4 blocks, and bytes_per_unit is the size of one block.
    // Coordinates are divided by 4 to find the block: a rectangle with top 8 and left 4 starts in
    // block row 2, block column 1.
    uint32_t row_bytes = RowPitch(src->format(), uint32_t(w)), rows = RowCount(src->format(), uint32_t(h));
    for (uint32_t y = 0; y < rows; ++y)
      std::memcpy(dst->bytes() + size_t(dy / 4 + y) * dst->pitch() + size_t(dx / 4) * info.bytes_per_unit,
                  src->bytes() + size_t(r.top / 4 + y) * src->pitch() + size_t(r.left / 4) * info.bytes_per_unit,
                  row_bytes);
  } else {
    // Rows are copied one at a time because the two surfaces can have different pitches and the
    // rectangle may cover only part of a row.
    for (LONG y = 0; y < h; ++y)
      std::memcpy(dst->bytes() + size_t(dy + y) * dst->pitch() + size_t(dx) * info.bytes_per_unit,
                  src->bytes() + size_t(r.top + y) * src->pitch() + size_t(r.left) * info.bytes_per_unit,
                  size_t(w) * info.bytes_per_unit);
  }
  dst->Touch();
  return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* src_if, IDirect3DBaseTexture9* dst_if) {
  // The type test has to come before the casts below, since casting a cube or volume texture to
  // Texture would be undefined behaviour.
  if (!src_if || !dst_if || src_if->GetType() != D3DRTYPE_TEXTURE || dst_if->GetType() != D3DRTYPE_TEXTURE)
    return Fail(D3DERR_INVALIDCALL, "UpdateTexture", "null or non-2D texture");
  Texture* src = static_cast<Texture*>(src_if);
  Texture* dst = static_cast<Texture*>(dst_if);
  // UpdateSurface demands the same two pools for each level; testing them here refuses the pair
  // before any level is touched.
  if (src->pool() != D3DPOOL_SYSTEMMEM || dst->pool() != D3DPOOL_DEFAULT)
    return Fail(D3DERR_INVALIDCALL, "UpdateTexture",
                "the source must be in system memory, the destination in the default pool");
  if (src->auto_generates() && !dst->auto_generates())
    return Fail(D3DERR_INVALIDCALL, "UpdateTexture", "an automatically generated source into a plain destination");
  if (src->GetLevelCount() < dst->GetLevelCount())
    return Fail(D3DERR_INVALIDCALL, "UpdateTexture", "source has fewer levels");
  // The destination's levels take the source's last ones; an automatically generating
  // destination takes the source level of its top level's size, and makes the rest.
  UINT skip = src->GetLevelCount() - dst->GetLevelCount();
  // Walks back from the smallest candidate to the first source level at least as wide as the
  // destination's top. If a 256 wide source has 9 levels and a 64 wide destination reports 1, skip
  // starts at 8, where the level is 1 wide, and stops at 2, where it is 64 wide.
  if (dst->auto_generates())
    while (skip > 0 && src->level(skip)->width() < dst->level(0)->width()) --skip;
  // Without automatic generation, a source of 5 levels and a destination of 3 give a skip of 2, so
  // source levels 2, 3 and 4 fill destination levels 0, 1 and 2. Format mismatches are left for
  // UpdateSurface to reject.
  for (UINT i = 0; i < dst->GetLevelCount(); ++i) {
    Surface* s = src->level(i + skip);
    Surface* d = dst->level(i);
    if (s->width() != d->width() || s->height() != d->height())
      return Fail(D3DERR_INVALIDCALL, "UpdateTexture", "level sizes differ");
    if (HRESULT hr = UpdateSurface(s, nullptr, d, nullptr); FAILED(hr)) return hr;
  }
  return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* src_if, IDirect3DSurface9* dst_if) {
  if (!src_if || !dst_if) return Fail(D3DERR_INVALIDCALL, "GetRenderTargetData", "null surface");
  Surface* src = AsSurface(src_if);
  Surface* dst = AsSurface(dst_if);
  if (!src->is_render_target() || src->samples() > 1)
    return Fail(D3DERR_INVALIDCALL, "GetRenderTargetData", "source must be a non-multisampled render target");
  // Exact equality of size and format is what allows the plain row copy below, with neither
  // scaling nor conversion.
  if (dst->desc().pool != D3DPOOL_SYSTEMMEM || dst->width() != src->width() || dst->height() != src->height() ||
      dst->format() != src->format())
    return Fail(D3DERR_INVALIDCALL, "GetRenderTargetData",
                "destination must be system memory of the same size and format");
  // Each surface advances by its own pitch, while RowPitch gives the number of bytes that hold
  // pixels. Copying the whole image in one block would go wrong as soon as the two pitches
  // differed.
  for (uint32_t y = 0; y < src->height(); ++y)
    std::memcpy(dst->bytes() + size_t(y) * dst->pitch(), src->bytes() + size_t(y) * src->pitch(),
                RowPitch(src->format(), src->width()));
  dst->Touch();
  return D3D_OK;
}

HRESULT Device::GetFrontBufferData(UINT chain, IDirect3DSurface9* dest_if) {
  if (!dest_if) return Fail(D3DERR_INVALIDCALL, "GetFrontBufferData", "null surface");
  if (chain >= GetNumberOfSwapChains()) return Fail(D3DERR_INVALIDCALL, "GetFrontBufferData", "no such swap chain");
  // Chain 0 is the device's own, whose window is the device window or, when that is null, the
  // focus window. The additional chains are stored from index 0, so chain 1 is swap_chains_[0].
  HWND window = chain == 0 ? (params_.hDeviceWindow ? params_.hDeviceWindow : focus_)
                           : swap_chains_[chain - 1]->window();
  Surface* dest = AsSurface(dest_if);
  int width = 0, height = 0;
  // The first call passes no buffer and only obtains the screen size, so the destination can be
  // checked before a pixel is written to it.
  if (!win32::CaptureScreen(window, nullptr, 0, &width, &height))
    return Fail(D3DERR_INVALIDCALL, "GetFrontBufferData", "the swap chain's window is gone");
  if (dest->format() != D3DFMT_A8R8G8B8 || dest->desc().pool != D3DPOOL_SYSTEMMEM || dest->width() != UINT(width) ||
      dest->height() != UINT(height))
    return Fail(D3DERR_INVALIDCALL, "GetFrontBufferData",
                "the destination must be a system-memory A8R8G8B8 surface of the screen's size");
  // The pitch is passed in 32-bit pixels, not bytes: a pitch of 7680 bytes becomes 1920. The
  // result is tested again because the window can disappear between the two calls.
  if (!win32::CaptureScreen(window, reinterpret_cast<uint32_t*>(dest->bytes()), int(dest->pitch() / 4), &width,
                            &height))
    return Fail(D3DERR_INVALIDCALL, "GetFrontBufferData", "the swap chain's window is gone");
  dest->Touch();
  return D3D_OK;
}

// Goes through the destination pixels and picks one source pixel for each, so every destination
// pixel is written once whether the image grows or shrinks. Multisampled sources are resolved on
// the way, and a multisampled destination gets the colour in each of its samples.
HRESULT Device::StretchRect(IDirect3DSurface9* src_if, const RECT* src_rect, IDirect3DSurface9* dst_if,
                            const RECT* dst_rect, D3DTEXTUREFILTERTYPE filter) {
  if (!src_if || !dst_if) return Fail(D3DERR_INVALIDCALL, "StretchRect", "null surface");
  Surface* src = AsSurface(src_if);
  Surface* dst = AsSurface(dst_if);
  RECT sr, dr;
  if (!ResolveRect(src_rect, src, &sr) || !ResolveRect(dst_rect, dst, &dr))
    return Fail(D3DERR_INVALIDCALL, "StretchRect", "rectangle outside a surface");
  if (src == dst) return Fail(D3DERR_INVALIDCALL, "StretchRect", "source and destination are the same surface");
  // Float surfaces are copied texel for texel, into the same format only.
  const bool floats = IsFloatFormat(src->format()) || IsFloatFormat(dst->format());
  // When either surface is float the formats must be equal, which also refuses a float surface
  // paired with an integer one. Otherwise both must be 32-bit colour formats, since the loop below
  // reads and writes them as words.
  if (src->is_depth() || dst->is_depth() ||
      (floats ? src->format() != dst->format()
              : !IsRenderTargetFormat(src->format()) || !IsRenderTargetFormat(dst->format())))
    return Fail(D3DERR_INVALIDCALL, "StretchRect",
                "only X8R8G8B8/A8R8G8B8 colour surfaces, or float surfaces of one format");
  if (dst->desc().pool != D3DPOOL_DEFAULT)
    return Fail(D3DERR_INVALIDCALL, "StretchRect", "destination must be in the default pool");
  LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  bool same_size = sw == dw && sh == dh;
  // At equal size each destination pixel falls exactly on one source pixel, so a linear filter
  // would give the same result as a point filter and is accepted. While scaling, only point
  // sampling is carried out.
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && !(same_size && filter == D3DTEXF_LINEAR))
    return NotBuilt("StretchRect with a linear filter while scaling");
  if (src->samples() > 1 && !same_size)
    return Fail(D3DERR_INVALIDCALL, "StretchRect", "a multisampled source resolves only without scaling");
  bool set_alpha = dst->format() == D3DFMT_X8R8G8B8;
  for (LONG y = 0; y < dh; ++y) {
    // Samples at the centre of the destination pixel. Shrinking 4 rows to 2 reads rows 1 and 3;
    // stretching 2 rows to 4 reads 0, 0, 1, 1. The result stays below sh, so it cannot leave the
    // source rectangle. The 64-bit product keeps large sizes from overflowing.
    uint32_t sy = same_size ? uint32_t(sr.top + y) : uint32_t(sr.top + ((2 * int64_t(y) + 1) * sh) / (2 * dh));
    for (LONG x = 0; x < dw; ++x) {
      uint32_t sx = same_size ? uint32_t(sr.left + x) : uint32_t(sr.left + ((2 * int64_t(x) + 1) * sw) / (2 * dw));
      if (floats) {
        const uint32_t bytes = GetFormatInfo(src->format()).bytes_per_unit;
        std::memcpy(dst->bytes() + size_t(dr.top + y) * dst->pitch() + size_t(dr.left + x) * bytes,
                    src->bytes() + size_t(sy) * src->pitch() + size_t(sx) * bytes, bytes);
        continue;
      }
      uint32_t c = core::ResolvePixel(src->words(), src->width(), src->samples(), sx, sy);
      // X8R8G8B8 has no alpha of its own, and this file keeps its unused byte at 0xFF. Clear and
      // ColorFill force the same bits.
      if (set_alpha) c |= 0xFF000000u;
      // Samples of a pixel lie next to each other, and rows of words are width times samples long.
      // With width 640 and 4 samples, pixel x 2 in row 1 starts at (640 + 2) * 4 = 2568 and fills
      // words 2568 to 2571.
      uint32_t* d = dst->words() + (size_t(dr.top + y) * dst->width() + size_t(dr.left + x)) * dst->samples();
      for (uint32_t s = 0; s < dst->samples(); ++s) d[s] = c;
    }
  }
  dst->Touch();
  return D3D_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface_if, const RECT* rect, D3DCOLOR color) {
  if (!surface_if) return Fail(D3DERR_INVALIDCALL, "ColorFill", "null surface");
  Surface* s = AsSurface(surface_if);
  RECT r;
  if (!ResolveRect(rect, s, &r) || s->is_depth() || s->desc().pool != D3DPOOL_DEFAULT)
    return Fail(D3DERR_INVALIDCALL, "ColorFill", "bad rectangle, or not a default-pool colour surface");
  if (!IsRenderTargetFormat(s->format())) {
    // An off-screen plain surface or a texture level: the colour in the surface's format.
    const uint32_t width = uint32_t(r.right - r.left), bytes_per_texel = GetFormatInfo(s->format()).bytes_per_unit;
    // One row is encoded once and then copied to each line of the rectangle, because all its
    // texels are equal. EncodeFromArgb takes an array of source colours, so the single colour is
    // repeated width times.
    std::vector<uint32_t> texels(width, color);
    std::vector<uint8_t> row(size_t(width) * bytes_per_texel);
    // Block formats are refused before encoding, since their bytes_per_unit describes a block and
    // not a texel. This happens before the first write, so a refused fill leaves the surface
    // unchanged.
    if (GetFormatInfo(s->format()).kind != FormatKind::Color ||
        !EncodeFromArgb(s->format(), texels.data(), width, row.data()))
      return Fail(D3DERR_INVALIDCALL, "ColorFill", "a format ColorFill cannot write");
    for (LONG y = r.top; y < r.bottom; ++y)
      std::memcpy(s->bytes() + size_t(y) * s->pitch() + size_t(r.left) * bytes_per_texel, row.data(), row.size());
    s->Touch();
    return D3D_OK;
  }
  if (s->format() == D3DFMT_X8R8G8B8) color |= 0xFF000000u;
  for (LONG y = r.top; y < r.bottom; ++y) {
    // Words are addressed by width times samples rather than by pitch, so the fill covers every
    // sample of each pixel in the row.
    uint32_t* row = s->words() + (size_t(y) * s->width() + size_t(r.left)) * s->samples();
    std::fill(row, row + size_t(r.right - r.left) * s->samples(), color);
  }
  s->Touch();
  return D3D_OK;
}

// Slot 0 lives in render_target_ and may never be empty; the further slots live in more_targets_,
// shifted down by one, and may be null. Clear and CheckTargetsMatch rely on this, using
// render_target_ without a null test but skipping null entries in more_targets_.
HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface_if) {
  if (index >= kRenderTargets) return Fail(D3DERR_INVALIDCALL, "SetRenderTarget", "index beyond NumSimultaneousRTs");
  if (!surface_if && index == 0) return Fail(D3DERR_INVALIDCALL, "SetRenderTarget", "render target 0 cannot be NULL");
  Surface* s = surface_if ? AsSurface(surface_if) : nullptr;
  if (s && !s->is_render_target()) return Fail(D3DERR_INVALIDCALL, "SetRenderTarget", "not a render-target surface");
  if (s && index > 0 && s->samples() > 1)
    return Fail(D3DERR_INVALIDCALL, "SetRenderTarget", "multiple render targets cannot be multisampled");
  // The new surface gains its reference before the old one is released. When a surface is bound
  // again to the slot it already occupies, the opposite order could drop its last reference and
  // leave a dead pointer in the slot.
  if (s) s->AddRef();
  // A reference to the member pointer itself, so the assignment below changes the device's slot
  // and not a local copy.
  Surface*& slot = index == 0 ? render_target_ : more_targets_[index - 1];
  if (slot) slot->Release();
  slot = s;
  // s cannot be null here, as index 0 with a null surface was refused above. A new main target
  // resets the viewport and scissor to its full size, so an application that wants a smaller area
  // has to set it after this call.
  if (index == 0) {
    state_.viewport = {0, 0, s->width(), s->height(), 0.0f, 1.0f};
    state_.scissor = {0, 0, LONG(s->width()), LONG(s->height())};
  }
  // The transform bit goes with the target bit because a change of slot 0 has just replaced the
  // viewport; Draw hands that bit to the vertex stage.
  pipeline_->Mark(kDirtyTarget | kDirtyTransform);
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetRenderTarget", "null pointer");
  *out = nullptr;
  if (index >= kRenderTargets) return Fail(D3DERR_INVALIDCALL, "GetRenderTarget", "index beyond NumSimultaneousRTs");
  Surface* s = index == 0 ? render_target_ : more_targets_[index - 1];
  // An empty slot is an expected answer, so it returns the code directly without going through
  // Fail, and *out is already null.
  if (!s) return D3DERR_NOTFOUND;
  // The caller receives a reference of its own and must release it; the device keeps the one it
  // took in SetRenderTarget.
  s->AddRef();
  *out = s;
  return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface_if) {
  Surface* s = surface_if ? AsSurface(surface_if) : nullptr;
  if (s && !s->is_depth()) return Fail(D3DERR_INVALIDCALL, "SetDepthStencilSurface", "not a depth surface");
  // Reference before release, for the same reason as in SetRenderTarget. Null is valid here and
  // unbinds the depth buffer, after which a Clear that asks for depth or stencil fails.
  if (s) s->AddRef();
  if (depth_stencil_) depth_stencil_->Release();
  depth_stencil_ = s;
  pipeline_->Mark(kDirtyTarget);
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetDepthStencilSurface", "null pointer");
  *out = depth_stencil_;
  if (!depth_stencil_) return D3DERR_NOTFOUND;
  depth_stencil_->AddRef();
  return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
  if (!elements || !out) return Fail(D3DERR_INVALIDCALL, "CreateVertexDeclaration", "null pointer");
  *out = nullptr;
  if (win32::ShouldFail("CreateVertexDeclaration"))
    return Fail(D3DERR_OUTOFVIDEOMEMORY, "CreateVertexDeclaration", "made to fail by LUMAVEIL_FAIL");
  std::vector<D3DVERTEXELEMENT9> list;
  // Starts as an empty string, so Fail is given a valid pointer even if no message was set.
  const char* error = "";
  if (!VertexDeclaration::Validate(elements, &list, &error))
    return Fail(D3DERR_INVALIDCALL, "CreateVertexDeclaration", error);
  *out = new VertexDeclaration(this, std::move(list));
  return D3D_OK;
}

// Keeps one declaration per FVF code, so setting the same code repeatedly returns the same object
// and builds its element list only once. Codes that cannot be converted are not stored and are
// tried again on the next call.
HRESULT Device::DeclarationForFvf(DWORD fvf, IDirect3DVertexDeclaration9** out) {
  auto it = fvf_declarations_.find(fvf);
  if (it == fvf_declarations_.end()) {
    std::vector<D3DVERTEXELEMENT9> list;
    const char* error = "";
    if (!DeclarationFromFvf(fvf, &list, &error)) return Fail(D3DERR_INVALIDCALL, "SetFVF", error);
    it = fvf_declarations_.emplace(fvf, new VertexDeclaration(this, std::move(list))).first;
  }
  // The map keeps its own reference and this one belongs to the caller, so releasing the returned
  // declaration does not destroy the cached entry.
  it->second->AddRef();
  *out = it->second;
  return D3D_OK;
}

namespace {

// Software shader versions (vs_2_sw, vs_3_sw, ps_2_sw, ps_3_sw) run only with software
// vertex processing (vertex shaders) or on the reference device (pixel shaders).
template <class Object>
HRESULT CreateShader(Device* device, const DWORD* function, bool pixel, bool software_vp, Object** out,
                     const char* call) {
  if (!function || !out) return Fail(D3DERR_INVALIDCALL, call, "null pointer");
  *out = nullptr;
  // Vertex shader tokens begin with 0xFFFE and pixel shader tokens with 0xFFFF, which differ only
  // in bit 16. Shifting by 17 drops that bit, so 0xFFFE0200 and 0xFFFF0300 both give 0x7FFF, while
  // IsPixelVersion tells the two kinds apart.
  if (shader::IsPixelVersion(function[0]) != pixel || (function[0] >> 17) != 0x7FFF)
    return Fail(D3DERR_INVALIDCALL, call, "wrong shader type or version token");
  // A minor version of 0xFF marks the software versions. For pixel shaders they are always
  // refused, whatever software_vp says; for vertex shaders the device's creation flags decide.
  if (shader::MinorVersion(function[0]) == 0xFF && (pixel || !software_vp))
    return Fail(D3DERR_INVALIDCALL, call,
                pixel ? "software pixel shaders run only on the reference device"
                      : "software vertex shaders need software vertex processing");
  // The caller gives no length, so it is found by looking for the end token, with 1048576 as the
  // bound on the search. Zero means that no end was found.
  size_t length = shader::StreamLength(function, 1u << 20);
  if (length == 0) return Fail(D3DERR_INVALIDCALL, call, "malformed bytecode: no end token");
  // The bytecode is copied, so the application may free or change its array once the call returns.
  std::vector<uint32_t> words(function, function + length);
  auto program = std::make_unique<shader::Program>();
  std::string error;
  // Decoding must precede the construction below, which moves both words and program into the
  // object. On failure the local owners free them and no shader exists.
  if (!shader::Program::Decode(words.data(), words.size(), program.get(), &error))
    return Fail(D3DERR_INVALIDCALL, call, error.c_str());
  *out = new Object(device, std::move(words), std::move(program));
  return D3D_OK;
}

}  // namespace

HRESULT Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** out) {
  VertexShader* shader = nullptr;
  // Mixed vertex processing counts as software here, because such a device can switch to it.
  const bool software_vp = behavior_ & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
  HRESULT hr = CreateShader(this, function, false, software_vp, &shader, "CreateVertexShader");
  // shader is still null when CreateShader failed, so a failed call also clears the caller's
  // pointer.
  if (out) *out = shader;
  return hr;
}

HRESULT Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** out) {
  PixelShader* shader = nullptr;
  HRESULT hr = CreateShader(this, function, true, false, &shader, "CreatePixelShader");
  if (out) *out = shader;
  return hr;
}

HRESULT Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) {
  return NotBuilt("ProcessVertices");
}
HRESULT Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) { return NotBuilt("DrawRectPatch"); }
HRESULT Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) { return NotBuilt("DrawTriPatch"); }
HRESULT Device::DeletePatch(UINT) { return NotBuilt("DeletePatch"); }
// A null `out` only asks whether the type is supported.
HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) {
  // Cleared before the support test, so an unsupported type leaves null behind.
  if (out) *out = nullptr;
  if (!Query::Supported(type)) return Fail(D3DERR_NOTAVAILABLE, "CreateQuery", "query type not supported");
  if (out) *out = new Query(this, type);
  return D3D_OK;
}

// Draw adds its passed samples to every query in counting_ through plain pointers, so a query has
// to be removed before it is destroyed. Removing one that is not in the list changes nothing.
void Device::StopCounting(Query* query) {
  counting_.erase(std::remove(counting_.begin(), counting_.end(), query), counting_.end());
}

}  // namespace lumaveil::d3d9
