// Cube mask, per-channel statistics (exact, through a histogram per channel) and heat map.
#include "diff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace lumaveil::compare {
namespace {

bool IsBackground(Rgb c, Rgb bg) { return c.r == bg.r && c.g == bg.g && c.b == bg.b; }

int ChannelDiff(Rgb a, Rgb b, int channel) {
  int x = channel == 0 ? a.r : channel == 1 ? a.g : a.b;
  int y = channel == 0 ? b.r : channel == 1 ? b.g : b.b;
  return std::abs(x - y);
}

const Rgb kExactMatch = {56, 56, 56};
const Rgb kHatchLight = {40, 40, 40};
const Rgb kHatchDark = {24, 24, 24};

}  // namespace

double DiffStats::MaxMean() const { return std::max({rgb[0].mean, rgb[1].mean, rgb[2].mean}); }
int DiffStats::MaxPeak() const { return std::max({rgb[0].max, rgb[1].max, rgb[2].max}); }

std::vector<unsigned char> CubeMask(const Image& a, const Image& b, Rgb background, Rect exclude) {
  std::vector<unsigned char> mask(size_t(a.width) * size_t(a.height), 0);
  if (a.width != b.width || a.height != b.height) return mask;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (exclude.Contains(x, y)) continue;
      if (IsBackground(a.At(x, y), background) && IsBackground(b.At(x, y), background)) continue;
      mask[size_t(y) * size_t(a.width) + size_t(x)] = 1;
    }
  return mask;
}

bool Diff(const Image& a, const Image& b, Rgb background, Rect exclude, DiffStats* out, std::string* error) {
  *out = DiffStats{};
  if (a.width != b.width || a.height != b.height) {
    *error = "frame sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " vs " +
             std::to_string(b.width) + "x" + std::to_string(b.height);
    return false;
  }
  std::vector<unsigned char> mask = CubeMask(a, b, background, exclude);
  size_t histogram[3][256] = {};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!mask[size_t(y) * size_t(a.width) + size_t(x)]) continue;
      Rgb pa = a.At(x, y), pb = b.At(x, y);
      for (int c = 0; c < 3; ++c) ++histogram[c][ChannelDiff(pa, pb, c)];
      ++out->pixels;
    }
  if (out->pixels == 0) return true;
  // Nearest rank: the smallest d with at least ceil(0.99 n) values <= d.
  size_t rank = (out->pixels * 99 + 99) / 100;
  for (int c = 0; c < 3; ++c) {
    ChannelStats& s = out->rgb[c];
    uint64_t sum = 0;
    size_t seen = 0;
    bool p99_found = false;
    for (int d = 0; d < 256; ++d) {
      size_t n = histogram[c][d];
      if (n == 0) continue;
      sum += uint64_t(n) * uint64_t(d);
      seen += n;
      if (!p99_found && seen >= rank) {
        s.p99 = d;
        p99_found = true;
      }
      s.max = d;
    }
    s.mean = double(sum) / double(out->pixels);
  }
  return true;
}

Rgb HeatColour(int d) {
  if (d <= 0) return kExactMatch;
  // t = 0 at d = 1, 1 at d = kHeatFull, logarithmic in between.
  double t = std::min(1.0, std::log2(double(d)) / std::log2(double(kHeatFull)));
  // Stops: dark blue, cyan, green, yellow, red.
  static const Rgb kStops[] = {{0, 0, 160}, {0, 200, 255}, {0, 220, 0}, {255, 255, 0}, {255, 0, 0}};
  double pos = t * 4.0;
  int i = std::min(3, int(pos));
  double f = pos - i;
  const Rgb& p = kStops[i];
  const Rgb& q = kStops[i + 1];
  auto mix = [f](uint8_t u, uint8_t v) { return uint8_t(std::lround(u + (v - u) * f)); };
  return {mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b)};
}

Image HeatMap(const Image& a, const Image& b, Rgb background, Rect exclude) {
  Image out(a.width, a.height);
  if (a.width != b.width || a.height != b.height) return out;
  std::vector<unsigned char> mask = CubeMask(a, b, background, exclude);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (exclude.Contains(x, y)) {
        out.Set(x, y, ((x + y) / 4) % 2 ? kHatchLight : kHatchDark);
        continue;
      }
      if (!mask[size_t(y) * size_t(a.width) + size_t(x)]) continue;  // background stays black
      Rgb pa = a.At(x, y), pb = b.At(x, y);
      int d = std::max({ChannelDiff(pa, pb, 0), ChannelDiff(pa, pb, 1), ChannelDiff(pa, pb, 2)});
      out.Set(x, y, HeatColour(d));
    }
  return out;
}

}  // namespace lumaveil::compare
