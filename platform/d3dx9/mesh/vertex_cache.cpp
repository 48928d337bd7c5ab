// The vertex-cache face order (vertex_cache.h).
#include "mesh/vertex_cache.h"

#include <algorithm>
#include <cmath>

namespace lumaveil::d3dx9::mesh {
namespace {

constexpr int kCacheSize = 32;
constexpr float kLastTriangleScore = 0.75f, kCacheDecayPower = 1.5f;
constexpr float kValenceBoostScale = 2.0f, kValenceBoostPower = 0.5f;

float vertex_score(int cache_position, int remaining) {
  if (remaining == 0) return -1.0f;  // no face left to draw with it
  float score = 0.0f;
  if (cache_position >= 0) {
    score = cache_position < 3 ? kLastTriangleScore
                               : std::pow(1.0f - float(cache_position - 3) / float(kCacheSize - 3), kCacheDecayPower);
  }
  return score + kValenceBoostScale * std::pow(float(remaining), -kValenceBoostPower);
}

}  // namespace

void OrderForVertexCache(const std::vector<DWORD>& indices, DWORD vertexCount, std::vector<DWORD>* faceOrder,
                         size_t begin, size_t end) {
  const size_t count = end - begin;
  if (count < 2) return;
  const DWORD* faces = faceOrder->data() + begin;  // local face i is old face faces[i]
  // Faces around each vertex (local numbers), as offsets into one array.
  std::vector<DWORD> remaining(vertexCount, 0), start(size_t(vertexCount) + 1, 0);
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) ++remaining[indices[size_t(faces[i]) * 3 + c]];
  for (DWORD v = 0; v < vertexCount; ++v) start[v + 1] = start[v] + remaining[v];
  std::vector<DWORD> around(start[vertexCount]), filled(start.begin(), start.end() - 1);
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) {
      const DWORD v = indices[size_t(faces[i]) * 3 + c];
      around[filled[v]++] = DWORD(i);
    }

  std::vector<int> position(vertexCount, -1);
  std::vector<float> score(vertexCount);
  for (DWORD v = 0; v < vertexCount; ++v) score[v] = vertex_score(-1, int(remaining[v]));
  std::vector<float> face_score(count);
  std::vector<bool> emitted(count, false);
  auto corner = [&](size_t face, int c) { return indices[size_t(faces[face]) * 3 + c]; };
  auto rescore_face = [&](size_t f) {
    face_score[f] = score[corner(f, 0)] + score[corner(f, 1)] + score[corner(f, 2)];
  };
  for (size_t f = 0; f < count; ++f) rescore_face(f);

  std::vector<DWORD> order;
  order.reserve(count);
  std::vector<DWORD> cache, next_cache;
  size_t scan = 0;  // faces before it are all emitted
  size_t best = count;
  float best_score = -1e30f;
  for (size_t f = 0; f < count; ++f)
    if (face_score[f] > best_score) best_score = face_score[f], best = f;
  while (order.size() < count) {
    if (best == count) {  // nothing in the cache touches a face left: the best remaining one
      while (scan < count && emitted[scan]) ++scan;
      best_score = -1e30f;
      for (size_t f = scan; f < count; ++f)
        if (!emitted[f] && face_score[f] > best_score) best_score = face_score[f], best = f;
    }
    emitted[best] = true;
    order.push_back(faces[best]);
    // The face's corners move to the front of the cache; the rest shift back, the last fall out
    // (a degenerate face's repeated corner counts once).
    next_cache.clear();
    for (int c = 0; c < 3; ++c) {
      const DWORD v = corner(best, c);
      if (std::find(next_cache.begin(), next_cache.end(), v) == next_cache.end()) next_cache.push_back(v);
      // The live faces of v stay first in its list: this one swaps to the end of them.
      --remaining[v];
      const DWORD live_end = start[v] + remaining[v];
      for (DWORD k = start[v]; k <= live_end; ++k)
        if (around[k] == best) {
          std::swap(around[k], around[live_end]);
          break;
        }
    }
    for (DWORD v : cache)
      if (std::find(next_cache.begin(), next_cache.end(), v) == next_cache.end()) next_cache.push_back(v);
    for (size_t k = kCacheSize; k < next_cache.size(); ++k) position[next_cache[k]] = -1;
    if (next_cache.size() > size_t(kCacheSize)) next_cache.resize(kCacheSize);
    cache.swap(next_cache);
    for (size_t k = 0; k < cache.size(); ++k) position[cache[k]] = int(k);
    // Rescore the vertices of the old and the new cache (the evicted among them) and the faces
    // left around the cached ones; the best of those comes next.
    for (DWORD v : cache) score[v] = vertex_score(position[v], int(remaining[v]));
    for (DWORD v : next_cache) score[v] = vertex_score(position[v], int(remaining[v]));
    best = count;
    best_score = -1e30f;
    for (DWORD v : cache)
      for (DWORD k = start[v]; k < start[v] + remaining[v]; ++k) {
        const DWORD f = around[k];
        if (emitted[f]) continue;  // a degenerate face listed twice under one vertex
        rescore_face(f);
        if (face_score[f] > best_score) best_score = face_score[f], best = f;
      }
  }
  std::copy(order.begin(), order.end(), faceOrder->begin() + long(begin));
}

}  // namespace lumaveil::d3dx9::mesh
