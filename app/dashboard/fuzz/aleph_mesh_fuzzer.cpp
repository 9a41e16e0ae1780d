// The bundled Aleph mesh: any bytes either give triangles that the emblem can draw (whole
// triangles, at most the point limit, every point finite and nearer the vertical axis than
// the viewer) or the one FormatError.
#include <diro/dashboard/aleph_mesh.h>
#include <diro/platform/errors.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

using diro::dashboard::AlephMesh;
using diro::dashboard::AlephPoint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AlephMesh mesh;
  try {
    mesh = AlephMesh::parse(std::span<const std::uint8_t>(data, size));
  } catch (const diro::FormatError&) {
    return 0;
  }
  if (mesh.vertices.size() % 3 != 0 || mesh.vertices.size() > AlephMesh::kMaxPoints) __builtin_trap();
  for (const AlephPoint& point : mesh.vertices) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) __builtin_trap();
    if (!(std::hypot(double(point.x), double(point.z)) < AlephMesh::kViewerDistance)) __builtin_trap();
  }
  return 0;
}
