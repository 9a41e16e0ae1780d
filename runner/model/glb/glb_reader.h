#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cpu_model.h"

namespace diro::model {

// Reads a binary glTF 2.0 file of the accepted subset (compact JSON, triangle meshes with
// positions, normals, texture coordinates and optional colours, 16/32-bit indices, PNG base
// colour textures) into `model`, which is expected empty. On refusal returns false with one
// short word in `failure` ("path", "open", "size", "header", "chunks", "image", ...); the
// model then holds partial content that the caller discards. Never throws.
bool parse_glb(const std::string& path, CpuModel& model, std::string& failure);

// The same read over a file already in memory (everything after opening the file).
bool parse_glb_bytes(const uint8_t* data, std::size_t size, CpuModel& model, std::string& failure);

// The largest file the reader accepts.
inline constexpr std::size_t kMaxGlbBytes = 33554432;

}  // namespace diro::model
