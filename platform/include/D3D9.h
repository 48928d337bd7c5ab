// <D3D9.h>: the same header as <d3d9.h>, for programs written on a file system that ignores
// case.
#pragma once

#include "d3d9.h"
