#pragma once

#include <cstdint>
#include <vector>

namespace diro::model {

// One vertex exactly as the GPU receives it: 48 bytes, no padding.
struct Vertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  float uv[2] = {0, 0};
  float color[4] = {1, 1, 1, 1};
};
static_assert(sizeof(Vertex) == 48, "the vertex buffer layout relies on 48-byte vertices");

// A run of indices drawn with one texture and one base colour.
struct DrawRange {
  uint64_t first = 0;
  uint64_t count = 0;
  // The material number while reading; the image number once the read has succeeded.
  uint64_t texture = 0;
  float color[4] = {1, 1, 1, 1};
};

// A model read into memory, ready to be uploaded.
struct CpuModel {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawRange> drawRanges;
  // Complete PNG files, in the order of the document's images.
  std::vector<std::vector<uint8_t>> images;
  float centre[3] = {0, 0, 0};
  float radius = 1;

  bool empty() const { return drawRanges.empty() && vertices.empty(); }
  void clear() { *this = CpuModel(); }
};

}  // namespace diro::model
