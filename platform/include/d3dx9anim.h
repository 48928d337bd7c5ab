// <d3dx9anim.h>: the frame hierarchy records of D3DX 9 (the frames and mesh containers that
// hierarchy loaders fill in, and that programs use to hold a mesh with its materials). Included
// by <d3dx9.h>. The hierarchy loader and the animation controller are not provided.
#pragma once

#include "d3dx9mesh.h"

struct ID3DXPMesh;
struct ID3DXPatchMesh;
struct ID3DXSkinInfo;
typedef ID3DXPMesh* LPD3DXPMESH;
typedef ID3DXPatchMesh* LPD3DXPATCHMESH;
typedef ID3DXSkinInfo* LPD3DXSKININFO;

typedef enum _D3DXMESHDATATYPE {
  D3DXMESHTYPE_MESH = 0x001,
  D3DXMESHTYPE_PMESH = 0x002,
  D3DXMESHTYPE_PATCHMESH = 0x003,
  D3DXMESHTYPE_FORCE_DWORD = 0x7fffffff
} D3DXMESHDATATYPE;

typedef struct _D3DXMESHDATA {
  D3DXMESHDATATYPE Type;
  union {
    LPD3DXMESH pMesh;
    LPD3DXPMESH pPMesh;
    LPD3DXPATCHMESH pPatchMesh;
  };
} D3DXMESHDATA, *LPD3DXMESHDATA;

typedef struct _D3DXMESHCONTAINER {
  LPSTR Name;
  D3DXMESHDATA MeshData;
  LPD3DXMATERIAL pMaterials;
  LPD3DXEFFECTINSTANCE pEffects;
  DWORD NumMaterials;
  DWORD* pAdjacency;
  LPD3DXSKININFO pSkinInfo;
  struct _D3DXMESHCONTAINER* pNextMeshContainer;
} D3DXMESHCONTAINER, *LPD3DXMESHCONTAINER;

typedef struct _D3DXFRAME {
  LPSTR Name;
  D3DXMATRIX TransformationMatrix;
  LPD3DXMESHCONTAINER pMeshContainer;
  struct _D3DXFRAME* pFrameSibling;
  struct _D3DXFRAME* pFrameFirstChild;
} D3DXFRAME, *LPD3DXFRAME;
