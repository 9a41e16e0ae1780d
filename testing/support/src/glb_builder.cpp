/*
 * Assembles glTF models in memory and packs them into GLB bytes, with libpng supplying the
 * textures. Raw data goes into the binary chunk through addView, an accessor or image then refers
 * to that view by number, and a mesh refers to the accessors and material. Each number is a
 * position in a JSON array, so entries may be appended but not removed or reordered. glb_file
 * comes last, once the document is complete.
 */
#include <diro/testing/glb_builder.h>

#include <png.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace diro::model::testing {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t value) {
  // Lowest byte first, whatever the machine's own order: 12 becomes 0C 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void ensure_arrays(nlohmann::ordered_json& json) {
  for (const char* key : {"bufferViews", "accessors"}) {
    // Existing arrays are kept, so this can run before every append without losing entries.
    if (!json.contains(key)) json[key] = nlohmann::ordered_json::array();
  }
}

}  // namespace

uint64_t GlbDocument::addView(const void* data, std::size_t size) {
  ensure_arrays(json);
  while (bin.size() % 4 != 0) bin.push_back(0);
  // Taken after the padding, so the view starts on a multiple of 4: with 6 bytes present, two
  // zeros are added and the offset is 8. The padding is not counted in any view's byteLength.
  const std::size_t offset = bin.size();
  const auto* bytes = static_cast<const uint8_t*>(data);
  bin.insert(bin.end(), bytes, bytes + size);
  json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
  return json["bufferViews"].size() - 1;
}

uint64_t GlbDocument::addAccessor(uint64_t view, uint32_t componentType, uint64_t count, const std::string& type) {
  ensure_arrays(json);
  json["accessors"].push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
  return json["accessors"].size() - 1;
}

uint64_t GlbDocument::addFloats(const std::vector<float>& values, const std::string& type) {
  // The type must be SCALAR or end in its number of components, as VEC3 does: 12 floats of VEC3
  // make a count of 4.
  const std::size_t components = type == "SCALAR" ? 1 : static_cast<std::size_t>(type.back() - '0');
  uint64_t view = addView(values.data(), values.size() * sizeof(float));
  return addAccessor(view, 5126, values.size() / components, type);
}

uint64_t GlbDocument::addIndices16(const std::vector<uint16_t>& values) {
  uint64_t view = addView(values.data(), values.size() * 2);
  return addAccessor(view, 5123, values.size(), "SCALAR");
}

uint64_t GlbDocument::addIndices32(const std::vector<uint32_t>& values) {
  uint64_t view = addView(values.data(), values.size() * 4);
  return addAccessor(view, 5125, values.size(), "SCALAR");
}

uint64_t GlbDocument::addImage(const std::vector<uint8_t>& bytes, const std::string& mimeType) {
  uint64_t view = addView(bytes.data(), bytes.size());
  // images is not prepared by ensure_arrays; the first push_back on the missing member turns its
  // null into an array.
  json["images"].push_back({{"bufferView", view}, {"mimeType", mimeType}});
  return json["images"].size() - 1;
}

// Links by number from the inside out: view, image, texture, material. Each step needs the number
// returned by the one before.
uint64_t GlbDocument::addPngMaterial(const std::vector<uint8_t>& png) {
  uint64_t image = addImage(png);
  json["textures"].push_back({{"source", image}});
  uint64_t texture = json["textures"].size() - 1;
  json["materials"].push_back({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", texture}}}}}});
  return json["materials"].size() - 1;
}

std::vector<uint8_t> glb_file(const std::string& jsonText, const std::vector<uint8_t>& bin) {
  // Padded copies are used, and the lengths written below include the padding. Spaces keep the
  // text valid JSON, where zero bytes would not.
  std::string text = jsonText;
  while (text.size() % 4 != 0) text.push_back(' ');
  std::vector<uint8_t> body = bin;
  while (body.size() % 4 != 0) body.push_back(0);
  std::vector<uint8_t> out;
  put32(out, 0x46546C67);
  put32(out, 2);
  // File header, chunk header and text, then the binary chunk if there is one. Text of 5 bytes and
  // 3 binary bytes pad to 8 and 4, giving 12 + 8 + 8 + 8 + 4 = 40; without binary data the total
  // is 28.
  put32(out, static_cast<uint32_t>(12 + 8 + text.size() + (body.empty() ? 0 : 8 + body.size())));
  put32(out, static_cast<uint32_t>(text.size()));
  put32(out, 0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  if (!body.empty()) {
    put32(out, static_cast<uint32_t>(body.size()));
    put32(out, 0x004E4942);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

std::vector<uint8_t> glb_file(const GlbDocument& document) { return glb_file(document.jsonText(), document.bin); }

std::vector<uint8_t> solid_png(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // Widened before multiplying, since 70000 x 70000 would wrap in uint32_t.
  std::vector<uint8_t> pixels(std::size_t(width) * height * 3);
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
  }
  png_alloc_size_t size = 0;
  // With no output buffer libpng only reports the size needed. The row stride of 0 means rows
  // packed without gaps.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error("libpng could not size the image");
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error("libpng could not write the image");
  }
  // The second call sets size to the bytes actually written, so any excess is cut off.
  out.resize(size);
  return out;
}

std::vector<uint8_t> png_header(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t value : {width, height}) {
    // Highest byte first, the reverse of put32: 256 becomes 00 00 01 00. With these 8 bytes the
    // result is 24 long, though the chunk announces 13 data bytes.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  return out;
}

GlbDocument textured_cube(const std::vector<uint8_t>& png) {
  // Each face: outward normal, and two axes spanning it so that the corners run
  // counter-clockwise seen from outside.
  struct Face { float n[3], u[3], v[3]; };
  const Face faces[6] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  std::vector<float> positions, normals, uvs;
  std::vector<uint16_t> indices;
  for (const Face& face : faces) {
    // Number of vertices already present, three floats each: the second face starts at 12 / 3 = 4
    // and gets indices 4, 5, 6, 4, 6, 7.
    const uint16_t base = static_cast<uint16_t>(positions.size() / 3);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      for (int k = 0; k < 3; ++k) {
        // The sum in brackets is a corner of a cube from -1 to 1; halving and shifting moves it to
        // 0 to 1. The first face's first corner, (-1, -1, 1), becomes (0, 0, 1).
        positions.push_back(0.5f + 0.5f * (face.n[k] + c[0] * face.u[k] + c[1] * face.v[k]));
        normals.push_back(face.n[k]);
      }
      uvs.push_back((c[0] + 1) / 2);
      uvs.push_back((c[1] + 1) / 2);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + i));
  }
  GlbDocument document;
  document.json["asset"] = {{"version", "2.0"}};
  // The order of these four calls fixes the accessor numbers 0 to 3 that callers may rely on.
  uint64_t position = document.addFloats(positions, "VEC3");
  uint64_t normal = document.addFloats(normals, "VEC3");
  uint64_t uv = document.addFloats(uvs, "VEC2");
  uint64_t index = document.addIndices16(indices);
  uint64_t material = document.addPngMaterial(png);
  document.json["meshes"] = nlohmann::ordered_json::array();
  document.json["meshes"].push_back(
      {{"primitives",
        {{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
          {"indices", index},
          {"material", material}}}}});
  return document;
}

void add_square(GlbDocument& document, float z, float half, uint8_t r, uint8_t g, uint8_t b) {
  const std::vector<float> positions = {-half, -half, z, half, -half, z, half, half, z, -half, half, z};
  const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<float> uvs = {0, 0, 1, 0, 1, 1, 0, 1};
  uint64_t position = document.addFloats(positions, "VEC3");
  uint64_t normal = document.addFloats(normals, "VEC3");
  uint64_t uv = document.addFloats(uvs, "VEC2");
  // Indices count from 0 for every square, because each brings its own position accessor.
  uint64_t index = document.addIndices32({0, 1, 2, 0, 2, 3});
  uint64_t material = document.addPngMaterial(solid_png(4, 4, r, g, b));
  // Works on an empty document or one with meshes: after textured_cube, the square becomes mesh 1
  // with material 1.
  if (!document.json.contains("meshes")) document.json["meshes"] = nlohmann::ordered_json::array();
  document.json["meshes"].push_back(
      {{"primitives",
        {{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
          {"indices", index},
          {"material", material}}}}});
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One check covers both steps, as a failed open leaves the stream in a failed state too.
  if (!out) throw std::runtime_error("could not write " + path.string());
}

}  // namespace diro::model::testing
