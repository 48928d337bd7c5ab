// <d3dx9.h>: the D3DX 9 utility library, implemented by platform/d3dx9 on top of the
// public Direct3D 9 interfaces: matrices and vectors, texture creation, loading and saving,
// the font, sprites, lines, render to surface, and the effect framework (with the HLSL compiler of platform/hlsl behind
// it).
#pragma once

#include <cfloat>

#include <d3d9.h>

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_DEFAULT_FLOAT FLT_MAX
#define D3DX_FROM_FILE ((UINT)-3)
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)

// D3DX result codes: MAKE_D3DHRESULT(2900 + n).
#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_D3DHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_D3DHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_D3DHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_D3DHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_D3DHRESULT(2904)
#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)
#define D3DXERR_LOADEDMESHASNODATA MAKE_D3DHRESULT(2906)
#define D3DXERR_DUPLICATENAMEDFRAGMENT MAKE_D3DHRESULT(2907)
#define D3DXERR_CANNOTREMOVELASTITEM MAKE_D3DHRESULT(2908)

#include "d3dx9anim.h"
#include "d3dx9core.h"
#include "d3dx9effect.h"
#include "d3dx9math.h"
#include "d3dx9mesh.h"
#include "d3dx9shader.h"
#include "d3dx9tex.h"
