// Face order for the post-transform vertex cache, by Forsyth's linear-speed greedy method: each
// vertex scores by its place in a simulated LRU cache (the last triangle's three a fixed 0.75,
// then falling off with depth) plus a boost for having few triangles left, and the next face is
// the best-scoring one among those the cached vertices touch (the best remaining one when none).
#pragma once

#include <windows.h>

#include <vector>

namespace lumaveil::d3dx9::mesh {

// Reorders faces [begin, end) of `faceOrder` (old face numbers; `indices` three per old face, all
// below `vertexCount`) for the cache.
void OrderForVertexCache(const std::vector<DWORD>& indices, DWORD vertexCount, std::vector<DWORD>* faceOrder,
                         size_t begin, size_t end);

}  // namespace lumaveil::d3dx9::mesh
