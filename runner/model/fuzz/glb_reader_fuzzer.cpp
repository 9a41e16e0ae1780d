#include <cstddef>
#include <cstdint>
#include <string>

#include "glb_reader.h"

// Any bytes: the reader either names a failure or yields a model whose indices, draw ranges
// and textures all point inside it, which is what the renderer relies on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  diro::model::CpuModel model;
  std::string failure;
  const bool ok = diro::model::parse_glb_bytes(data, size, model, failure);
  if (ok != failure.empty()) __builtin_trap();
  if (!ok) return 0;
  for (uint32_t index : model.indices) {
    if (index >= model.vertices.size()) __builtin_trap();
  }
  for (const auto& range : model.drawRanges) {
    if (range.first + range.count > model.indices.size() || range.texture >= model.images.size()) __builtin_trap();
  }
  return 0;
}
