#include <diro/dashboard/aleph_mesh.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <glib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace diro::dashboard {
namespace {

constexpr std::uint32_t kMagic = 0x46546C67;  // "glTF"

[[noreturn]] void refuse() { throw FormatError(kInvalidAlephGlb); }

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The first test keeps the subtraction from wrapping. With 30 bytes, reading at 28 leaves only 2
  // and is refused.
  if (at > bytes.size() || bytes.size() - at < 4) refuse();
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
         std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

float readFloat(std::span<const std::uint8_t> bytes, std::size_t at) {
  const float value = std::bit_cast<float>(readU32(bytes, at));
  if (!std::isfinite(value)) refuse();
  return value;
}

// The result refers into the given object, so the parsed document must outlive it. The same holds
// for element().
const platform::Json& member(const platform::Json& object, const char* name) {
  if (!object.is_object()) refuse();
  auto found = object.find(name);
  if (found == object.end()) refuse();
  return *found;
}

const platform::Json& element(const platform::Json& array, std::uint64_t index) {
  if (!array.is_array() || index >= array.size()) refuse();
  return array[index];
}

std::uint64_t unsignedOf(const platform::Json& value) {
  // Negative numbers and numbers written with a fraction are refused, so offsets and counts need
  // no sign check later.
  if (!value.is_number_unsigned()) refuse();
  return value.get<std::uint64_t>();
}

// An integer member that counts as `absent` when missing.
std::uint64_t optionalUnsigned(const platform::Json& object, const char* name, std::uint64_t absent) {
  // Only a missing member gets the default; one of the wrong type is still refused.
  auto found = object.find(name);
  return found == object.end() ? absent : unsignedOf(*found);
}

bool validUtf8(std::string_view text) { return g_utf8_validate(text.data(), gssize(text.size()), nullptr); }

}  // namespace

AlephMesh AlephMesh::parse(std::span<const std::uint8_t> bytes) {
  // 28 bytes are the 12-byte file header and two 8-byte chunk headers, the least a file with JSON
  // and binary chunks can have.
  if (bytes.size() < 28) refuse();
  if (readU32(bytes, 0) != kMagic || readU32(bytes, 4) != 2) refuse();
  if (readU32(bytes, 8) != bytes.size()) refuse();
  // Held in 64 bits so that adding 20 to a length near the 32-bit limit cannot wrap past the check
  // below.
  const std::uint64_t jsonLength = readU32(bytes, 12);
  if (20 + jsonLength > bytes.size()) refuse();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + 20, jsonLength);
  if (!validUtf8(text)) refuse();
  const platform::Json document = platform::parseJsonOrDiscarded(text);
  if (document.is_discarded()) refuse();
  const platform::Json& primitive = element(member(element(member(document, "meshes"), 0), "primitives"), 0);
  // Vertices are taken in file order, three to a triangle, so a primitive that picks them through
  // indices cannot be read this way.
  if (!primitive.is_object() || primitive.contains("indices")) refuse();
  const platform::Json& accessor =
      element(member(document, "accessors"), unsignedOf(member(member(primitive, "attributes"), "POSITION")));
  if (unsignedOf(member(accessor, "componentType")) != 5126) refuse();
  const platform::Json& type = member(accessor, "type");
  if (!type.is_string() || type.get<std::string>() != "VEC3") refuse();
  const std::uint64_t count = unsignedOf(member(accessor, "count"));
  // The cap comes before the reserve below, so a file's count cannot ask for unbounded memory, and
  // the multiple of 3 guarantees whole triangles.
  if (count > kMaxPoints || count % 3 != 0) refuse();
  const platform::Json& view = element(member(document, "bufferViews"), unsignedOf(member(accessor, "bufferView")));
  if (!view.is_object()) refuse();
  // Vertex data starts after both chunk headers and the JSON: with 400 bytes of JSON and no
  // offsets, at byte 428.
  const std::uint64_t base = 28 + jsonLength + optionalUnsigned(view, "byteOffset", 0) +
                             optionalUnsigned(accessor, "byteOffset", 0);
  // Without a stride the points are packed tightly, three 4-byte floats each. Bounding it by the
  // file size keeps v * stride small enough not to overflow.
  const std::uint64_t stride = optionalUnsigned(view, "byteStride", 12);
  if (stride > bytes.size()) refuse();

  AlephMesh mesh;
  mesh.vertices.reserve(count);
  for (std::uint64_t v = 0; v < count; ++v) {
    const std::uint64_t at = base + v * stride;
    if (at > bytes.size() || bytes.size() - at < 12) refuse();
    AlephPoint point{readFloat(bytes, at), readFloat(bytes, at + 4), readFloat(bytes, at + 8)};
    // Distance from the vertical axis does not change as the mesh turns, so checking it once
    // covers every angle the painter may use.
    if (std::hypot(double(point.x), double(point.z)) >= kViewerDistance) refuse();
    mesh.vertices.push_back(point);
  }
  return mesh;
}

const std::vector<std::vector<FlatAlephPoint>>& flatAlephPolygons() {
  // Corners are fractions of the drawing area with y growing downwards, each polygon in order
  // around its edge.
  static const std::vector<std::vector<FlatAlephPoint>> polygons = {
      {{0.18, 0.14}, {0.35, 0.16}, {0.83, 0.85}, {0.65, 0.84}},
      {{0.66, 0.12}, {0.83, 0.16}, {0.70, 0.28}, {0.60, 0.49}, {0.48, 0.37}, {0.60, 0.23}},
      {{0.39, 0.48}, {0.50, 0.60}, {0.37, 0.77}, {0.40, 0.87}, {0.19, 0.84}, {0.24, 0.67}},
  };
  return polygons;
}

namespace {

// Twice the signed area of the triangle o, a, b; its sign tells which way the corner turns.
double cross(FlatAlephPoint o, FlatAlephPoint a, FlatAlephPoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inside(FlatAlephPoint p, FlatAlephPoint a, FlatAlephPoint b, FlatAlephPoint c) {
  const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  // A point on an edge gives a zero, which is neither sign, so it counts as inside. Either winding
  // of the triangle works.
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

// Ear clipping of one simple polygon into triangles of corner indices.
std::vector<std::array<std::size_t, 3>> triangulate(const std::vector<FlatAlephPoint>& polygon) {
  double area = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const auto& a = polygon[i];
    const auto& b = polygon[(i + 1) % polygon.size()];
    area += a.x * b.y - b.x * a.y;
  }
  // The sum is twice the signed area, and its sign makes the corner test below work for both
  // windings. The first flat polygon sums to about 0.229, giving 1.
  const double orientation = area > 0 ? 1 : -1;
  std::vector<std::size_t> left(polygon.size());
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
  std::vector<std::array<std::size_t, 3>> triangles;
  while (left.size() > 3) {
    bool clipped = false;
    for (std::size_t i = 0; i < left.size() && !clipped; ++i) {
      const std::size_t a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
      // Corners that bend inwards or lie on a straight line cannot be ears.
      if (cross(polygon[a], polygon[b], polygon[c]) * orientation <= 0) continue;
      bool empty = true;
      for (std::size_t other : left) {
        if (other != a && other != b && other != c && inside(polygon[other], polygon[a], polygon[b], polygon[c])) {
          empty = false;
        }
      }
      if (!empty) continue;
      triangles.push_back({a, b, c});
      // Each clip drops one corner, so a polygon of four gives two triangles. The scan then starts
      // again, since the positions have shifted.
      left.erase(left.begin() + std::ptrdiff_t(i));
      clipped = true;
    }
    if (!clipped) break;  // degenerate remainder: leave it out
  }
  if (left.size() == 3) triangles.push_back({left[0], left[1], left[2]});
  return triangles;
}

void appendFloat(std::vector<std::uint8_t>& out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(bits >> shift));
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(value >> shift));
}

}  // namespace

std::vector<std::uint8_t> alephGlbBytes(const std::string& json, std::span<const std::uint8_t> binary) {
  std::vector<std::uint8_t> out;
  appendU32(out, kMagic);
  appendU32(out, 2);
  appendU32(out, std::uint32_t(28 + json.size() + binary.size()));
  appendU32(out, std::uint32_t(json.size()));
  appendU32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  appendU32(out, std::uint32_t(binary.size()));
  appendU32(out, 0x004E4942);  // "BIN"
  out.insert(out.end(), binary.begin(), binary.end());
  return out;
}

std::vector<std::uint8_t> standInAlephGlb() {
  // 100 model units across the unit square, a slab 16 deep.
  constexpr double kScale = 100, kHalfDepth = 8;
  auto model = [](FlatAlephPoint p, double z) {
    // Centres the shape on the turning axis and flips y upwards: (0.18, 0.14) becomes x -32, y 36.
    return AlephPoint{float((p.x - 0.5) * kScale), float((0.5 - p.y) * kScale), float(z)};
  };
  std::vector<AlephPoint> points;
  for (const auto& polygon : flatAlephPolygons()) {
    for (const auto& t : triangulate(polygon)) {
      // Front and back share one corner order; the painter shades by the absolute normal, so
      // winding does not matter.
      for (double z : {kHalfDepth, -kHalfDepth}) {
        for (std::size_t corner : t) points.push_back(model(polygon[corner], z));
      }
    }
    // Each edge becomes a wall of two triangles. The four-cornered polygon thus yields 4 face and
    // 8 wall triangles, 36 points.
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const FlatAlephPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      for (AlephPoint p : {model(a, kHalfDepth), model(b, kHalfDepth), model(b, -kHalfDepth),
                           model(a, kHalfDepth), model(b, -kHalfDepth), model(a, -kHalfDepth)}) {
        points.push_back(p);
      }
    }
  }
  std::vector<std::uint8_t> binary;
  for (const AlephPoint& p : points) {
    appendFloat(binary, p.x);
    appendFloat(binary, p.y);
    appendFloat(binary, p.z);
  }
  // No offsets or stride are written, so parse() falls back to 0 and 12, which match the packed
  // floats above.
  const std::string json =
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(binary.size()) +
      R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(binary.size()) +
      R"(}],"accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":)" +
      std::to_string(points.size()) + R"(}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})";
  return alephGlbBytes(json, binary);
}

}  // namespace diro::dashboard
