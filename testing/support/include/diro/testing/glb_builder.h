#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace diro::model::testing {

// A glTF document under construction: the JSON (member order kept, written compactly) and
// the binary chunk it refers to.
struct GlbDocument {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  std::vector<uint8_t> bin;

  // Appends bytes to the binary chunk (4-byte aligned) with a buffer view; returns its number.
  uint64_t addView(const void* data, std::size_t size);
  // Appends an accessor; returns its number.
  uint64_t addAccessor(uint64_t view, uint32_t componentType, uint64_t count, const std::string& type);
  uint64_t addFloats(const std::vector<float>& values, const std::string& type);
  uint64_t addIndices16(const std::vector<uint16_t>& values);
  uint64_t addIndices32(const std::vector<uint32_t>& values);
  // Adds an embedded image, a texture on it and a material on the texture; returns the material.
  uint64_t addPngMaterial(const std::vector<uint8_t>& png);
  uint64_t addImage(const std::vector<uint8_t>& bytes, const std::string& mimeType = "image/png");

  std::string jsonText() const { return json.dump(); }
};

// A GLB file around the given JSON text and binary chunk (each chunk padded to 4 bytes).
std::vector<uint8_t> glb_file(const std::string& jsonText, const std::vector<uint8_t>& bin);
std::vector<uint8_t> glb_file(const GlbDocument& document);

// A real PNG of the given size filled with one colour, encoded by libpng.
std::vector<uint8_t> solid_png(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b);
// Only the first 24 bytes of a PNG (signature and IHDR header) claiming the given size.
std::vector<uint8_t> png_header(uint32_t width, uint32_t height);

// A unit cube centred on (0.5, 0.5, 0.5): 24 vertices (4 per face), 36 indices, one textured
// material. `positions`/`normals`/`uvs` accessors are 0, 1, 2; indices accessor 3.
GlbDocument textured_cube(const std::vector<uint8_t>& png = solid_png(8, 8, 220, 40, 30));

// A flat square facing +z at depth `z` with its own texture colour (for drawing-order checks).
void add_square(GlbDocument& document, float z, float half, uint8_t r, uint8_t g, uint8_t b);

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace diro::model::testing
