// Builds DDS files byte by byte for the texture tests: a header whose every field can be
// set, followed by the given payload.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct DdsBuilder {
  uint32_t magic = 0x20534444;
  uint32_t header_size = 124;
  uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;  // CAPS, HEIGHT, WIDTH, PIXELFORMAT
  uint32_t height = 4, width = 4, pitch = 0, depth = 0, mip_count = 0;
  uint32_t pf_size = 32, pf_flags = 0x40, fourcc = 0, bits = 32;
  uint32_t r_mask = 0x00FF0000, g_mask = 0x0000FF00, b_mask = 0x000000FF, a_mask = 0;
  uint32_t caps = 0x1000, caps2 = 0;
  std::vector<uint8_t> payload;

  DdsBuilder& fourcc_format(uint32_t code) {
    pf_flags = 0x4;
    fourcc = code;
    bits = r_mask = g_mask = b_mask = a_mask = 0;
    return *this;
  }
  DdsBuilder& masks(uint32_t pixel_flags, uint32_t bit_count, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    pf_flags = pixel_flags;
    bits = bit_count;
    r_mask = r;
    g_mask = g;
    b_mask = b;
    a_mask = a;
    return *this;
  }
  DdsBuilder& mips(uint32_t count) {
    flags |= 0x20000;
    caps |= 0x8 | 0x400000;
    mip_count = count;
    return *this;
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(128 + payload.size(), 0);
    auto put = [&](size_t offset, uint32_t v) { std::memcpy(out.data() + offset, &v, 4); };
    put(0, magic);
    put(4, header_size);
    put(8, flags);
    put(12, height);
    put(16, width);
    put(20, pitch);
    put(24, depth);
    put(28, mip_count);
    put(4 + 72, pf_size);
    put(4 + 76, pf_flags);
    put(4 + 80, fourcc);
    put(4 + 84, bits);
    put(4 + 88, r_mask);
    put(4 + 92, g_mask);
    put(4 + 96, b_mask);
    put(4 + 100, a_mask);
    put(4 + 104, caps);
    put(4 + 108, caps2);
    if (!payload.empty()) std::memcpy(out.data() + 128, payload.data(), payload.size());
    return out;
  }
};

inline uint32_t fourcc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
