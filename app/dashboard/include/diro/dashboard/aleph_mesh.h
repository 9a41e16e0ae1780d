#pragma once

// AlephMesh: the triangles of the turning loading emblem, read from the one glTF-binary asset
// the application ships ("assets/common/aleph.glb"). The reader accepts exactly the layout of
// that asset (one unindexed triangle list of float positions) and nothing more general; every
// fault ends in the single FormatError "Invalid bundled Aleph GLB".
//
// The emblem projects a point with the divisor 240 - z', so a point 240 or more from the
// vertical axis would divide by zero or draw through the viewer once turned: such a mesh is
// refused as well.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace diro::dashboard {

struct AlephPoint {
  float x = 0, y = 0, z = 0;
  bool operator==(const AlephPoint&) const = default;
};

struct AlephMesh {
  static constexpr std::size_t kMaxPoints = 12000;
  static constexpr double kViewerDistance = 240;

  // Three consecutive points per triangle.
  std::vector<AlephPoint> vertices;

  static AlephMesh parse(std::span<const std::uint8_t> bytes);
};

inline constexpr const char* kInvalidAlephGlb = "Invalid bundled Aleph GLB";

// The flat aleph: three polygons in the unit square (x to the right, y down).
struct FlatAlephPoint {
  double x, y;
};
const std::vector<std::vector<FlatAlephPoint>>& flatAlephPolygons();

// The stand-in asset: the flat aleph's three polygons extruded to a slab, as a glTF binary in
// the layout parse() reads.
std::vector<std::uint8_t> standInAlephGlb();

// A glTF binary of `points` with the given JSON document (for the stand-in and for tests).
std::vector<std::uint8_t> alephGlbBytes(const std::string& json, std::span<const std::uint8_t> binary);

}  // namespace diro::dashboard
