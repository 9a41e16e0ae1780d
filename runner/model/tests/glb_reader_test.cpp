/*
 * Checks parse_glb_bytes and parse_glb against files that are nearly all derived from one textured
 * cube. The GlbRefusal table breaks the cube in one place and compares the reader's failure word;
 * the GlbReader tests pass good files through accepted() and look at the vertices, indices, draw
 * ranges and bounds that come out; GlbFile writes real files, because path and open refusals need
 * them. For the counts of primitives and images, the table holds the first value refused and
 * LimitsAreInclusive the last one accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <diro/testing/glb_builder.h>
#include "glb_reader.h"

namespace diro::model {
namespace {

using testing::GlbDocument;
using testing::glb_file;
using testing::png_header;
using testing::textured_cube;
using Bytes = std::vector<uint8_t>;
using Json = nlohmann::ordered_json;

// Only the first match changes. A missing pattern throws, so a changed fixture cannot turn an edit
// into a silent no-op and leave the case testing the plain cube.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture text lacks " + from);
  return text.replace(at, from.size(), to);
}

// Overwrites four existing bytes, lowest first: 100 becomes 100, 0, 0, 0. In the file header the
// tests use offset 4 for the version and 8 for the total length.
void put_le32(Bytes& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t view_offset(const GlbDocument& document, uint64_t view) {
  return document.json["bufferViews"][view]["byteOffset"].get<uint64_t>();
}

// The cube with one edit to its JSON text.
Bytes cube_text(const std::string& from, const std::string& to) {
  GlbDocument cube = textured_cube();
  return glb_file(replaced(cube.jsonText(), from, to), cube.bin);
}

// The edit may change the JSON tree and the binary data together; for spacing, which a tree cannot
// express, cube_text works on the text.
Bytes cube_with(const std::function<void(GlbDocument&)>& edit) {
  GlbDocument cube = textured_cube();
  edit(cube);
  return glb_file(cube);
}

// The file is a function, so its bytes are built inside the running test and not while the table
// is initialised, where an exception would end the whole program.
struct RefusalCase {
  const char* name;
  std::function<Bytes()> file;
  const char* word;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

class GlbRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(GlbRefusal, GivesItsFailureWord) {
  const Bytes bytes = GetParam().file();
  CpuModel model;
  std::string failure;
  EXPECT_FALSE(parse_glb_bytes(bytes.data(), bytes.size(), model, failure));
  // The exact word matters: it shows which check stopped the file, so a refusal for another reason
  // still fails the case.
  EXPECT_EQ(failure, GetParam().word);
}

// Apart from the first entry, the files start from textured_cube, which the reader accepts
// unchanged, so the word must come from the edit. An entry should break one rule and keep the
// others, for example by correcting the header length after adding bytes.
const RefusalCase kRefusals[] = {
    {"nineteen_bytes", [] { return Bytes(19, 0); }, "size"},
    {"header_length_one_short",
     [] {
       Bytes bytes = glb_file(textured_cube());
       // The length at offset 8 must equal the real size; here it is one less while the bytes stay
       // the same.
       put_le32(bytes, 8, static_cast<uint32_t>(bytes.size() - 1));
       return bytes;
     },
     "header"},
    {"version_one",
     [] {
       Bytes bytes = glb_file(textured_cube());
       put_le32(bytes, 4, 1);
       return bytes;
     },
     "header"},
    {"chunk_runs_past_the_end",
     [] {
       Bytes bytes = glb_file(textured_cube());
       // A chunk header that promises 100 bytes, with the file ending right behind it.
       for (uint32_t word : {100u, 0x12345678u}) {
         for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
       }
       put_le32(bytes, 8, static_cast<uint32_t>(bytes.size()));
       return bytes;
     },
     "chunk"},
    {"no_binary_chunk", [] { return glb_file(textured_cube().jsonText(), {}); }, "chunks"},
    {"no_buffer_views", [] { return cube_text("\"bufferViews\"", "\"views\""); }, "views"},
    {"view_past_the_binary_chunk",
     [] { return cube_with([](GlbDocument& d) { d.json["bufferViews"][0]["byteLength"] = d.bin.size() + 8; }); },
     "view"},
    {"no_accessors", [] { return cube_text("\"accessors\"", "\"accessor_list\""); }, "accessors"},
    {"accessor_without_count",
     [] { return cube_with([](GlbDocument& d) { d.json["accessors"][0].erase("count"); }); }, "accessor"},
    {"accessor_of_matrix_type",
     [] { return cube_with([](GlbDocument& d) { d.json["accessors"][0]["type"] = "MAT4"; }); }, "accessor"},
    {"unused_accessor_of_unsigned_bytes",
     [] { return cube_with([](GlbDocument& d) { d.addAccessor(0, 5121, 4, "SCALAR"); }); }, "accessor-bounds"},
    {"accessor_larger_than_its_view",
     [] { return cube_with([](GlbDocument& d) { d.json["accessors"][0]["count"] = 25; }); }, "accessor-bounds"},
    {"byte_stride_on_an_unused_view",
     [] {
       return cube_with([](GlbDocument& d) {
         // No accessor uses this view, so the case shows that the stride is refused for its
         // presence alone.
         uint64_t view = d.addView("abcd", 4);
         d.json["bufferViews"][view]["byteStride"] = 4;
       });
     },
     "unsupported-layout"},
    {"sparse_accessor",
     [] { return cube_with([](GlbDocument& d) { d.json["accessors"][0]["sparse"] = {{"count", 1}}; }); },
     "unsupported-layout"},
    {"node_rotation",
     [] {
       return cube_with([](GlbDocument& d) {
         // This is the identity rotation: the key is refused even when it turns nothing.
         d.json["nodes"] = Json::array({{{"mesh", 0}, {"rotation", {0, 0, 0, 1}}}});
       });
     },
     "unsupported-layout"},
    {"node_scale_after_a_scene_node_list",
     [] {
       return cube_with([](GlbDocument& d) {
         // The "nodes" list inside a scene holds plain indices and must not be mistaken for the
         // node array, whose scale has to be found.
         d.json["scenes"] = Json::array({{{"nodes", {0}}}});
         d.json["nodes"] = Json::array({{{"mesh", 0}, {"scale", {2, 2, 2}}}});
       });
     },
     "unsupported-layout"},
    {"no_meshes", [] { return cube_text("\"meshes\"", "\"mesh_list\""); }, "mesh"},
    {"two_hundred_fifty_seven_vertex_groups",
     [] {
       return cube_with([](GlbDocument& d) {
         Json primitive = d.json["meshes"][0]["primitives"][0];
         // With the cube's own primitive this makes 257 position accessors in use, one above the
         // 256 that LimitsAreInclusive accepts.
         for (int i = 0; i < 256; ++i) {
           // Each primitive names its own position accessor (all on the same data).
           primitive["attributes"]["POSITION"] = d.addAccessor(0, 5126, 24, "VEC3");
           d.json["meshes"][0]["primitives"].push_back(primitive);
         }
       });
     },
     "vertex-budget"},
    {"two_hundred_fifty_seven_draw_ranges",
     [] {
       return cube_with([](GlbDocument& d) {
         const Json primitive = d.json["meshes"][0]["primitives"][0];
         // The copies name the same accessors and so share one vertex group; only the number of
         // draw ranges goes to 257.
         for (int i = 0; i < 256; ++i) d.json["meshes"][0]["primitives"].push_back(primitive);
       });
     },
     "indices"},
    {"space_after_the_position_colon", [] { return cube_text("\"POSITION\":0", "\"POSITION\": 0"); }, "primitive"},
    {"primitive_without_material",
     [] { return cube_with([](GlbDocument& d) { d.json["meshes"][0]["primitives"][0].erase("material"); }); },
     "primitive"},
    {"only_empty_primitive_lists",
     [] { return cube_with([](GlbDocument& d) { d.json["meshes"][0]["primitives"] = Json::array(); }); },
     "primitive"},
    {"unreadable_colour_accessor",
     [] {
       return cube_with([](GlbDocument& d) { d.json["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = "x"; });
     },
     "attributes"},
    {"line_mode",
     [] { return cube_with([](GlbDocument& d) { d.json["meshes"][0]["primitives"][0]["mode"] = 1; }); },
     "primitive-mode"},
    {"normal_accessor_out_of_range",
     [] {
       return cube_with([](GlbDocument& d) { d.json["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 40; });
     },
     "attributes"},
    {"texture_coordinates_as_vec3",
     [] {
       return cube_with([](GlbDocument& d) { d.json["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 1; });
     },
     "attributes"},
    // Attributes shorter than the positions would be read past their own data.
    {"texture_coordinates_shorter_than_positions",
     [] {
       return cube_with([](GlbDocument& d) {
         // Four floats are two coordinate pairs for 24 positions.
         d.json["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = d.addFloats({0, 0, 1, 1}, "VEC2");
       });
     },
     "attributes"},
    {"normals_shorter_than_positions",
     [] {
       return cube_with([](GlbDocument& d) {
         d.json["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = d.addFloats({0, 0, 1, 0, 0, 1}, "VEC3");
       });
     },
     "attributes"},
    {"colours_shorter_than_positions",
     [] {
       return cube_with([](GlbDocument& d) {
         d.json["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = d.addFloats(std::vector<float>(8, 0.5f), "VEC4");
       });
     },
     "attributes"},
    {"two_component_colour",
     [] {
       return cube_with([](GlbDocument& d) {
         // 48 floats give 24 pairs, so the length fits and only the component count is wrong.
         uint64_t colour = d.addFloats(std::vector<float>(48, 0.5f), "VEC2");
         d.json["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = colour;
       });
     },
     "attributes"},
    {"index_count_of_four",
     [] { return cube_with([](GlbDocument& d) { d.json["accessors"][3]["count"] = 4; }); }, "indices"},
    {"float_indices",
     [] {
       return cube_with([](GlbDocument& d) {
         // The values 0, 1, 2 and the count of three would be fine as indices; the float type is
         // what is refused.
         d.json["meshes"][0]["primitives"][0]["indices"] = d.addFloats({0, 1, 2}, "SCALAR");
       });
     },
     "indices"},
    {"index_equal_to_the_position_count",
     [] {
       return cube_with([](GlbDocument& d) {
         const uint64_t at = view_offset(d, 3);
         // Positions are numbered 0 to 23, so 24 is the first index out of range; the two writes
         // store it as a little-endian 16-bit value.
         d.bin[at] = 24;
         d.bin[at + 1] = 0;
       });
     },
     "index-bounds"},
    {"infinite_position",
     [] {
       return cube_with([](GlbDocument& d) {
         const float infinity = INFINITY;
         std::memcpy(&d.bin[view_offset(d, 0)], &infinity, 4);
       });
     },
     "attributes"},
    {"all_positions_equal",
     [] {
       // 288 bytes are 24 positions of 3 floats of 4 bytes. All points then coincide and the
       // radius would be 0, by which view_matrix divides.
       return cube_with([](GlbDocument& d) { std::fill_n(d.bin.begin() + view_offset(d, 0), 288, uint8_t(0)); });
     },
     "bounds"},
    {"jpeg_image",
     [] {
       // 24 bytes, as many as a PNG needs up to the end of its height field, so the content and
       // not the length gets it refused.
       Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xFF, 0xDB, 0, 0x43};
       return glb_file(textured_cube(jpeg));
     },
     "image"},
    {"image_by_mime_type_jpeg",
     [] { return cube_with([](GlbDocument& d) { d.json["images"][0]["mimeType"] = "image/jpeg"; }); }, "image"},
    {"png_shorter_than_its_header",
     [] {
       Bytes header = png_header(8, 8);
       header.pop_back();
       return glb_file(textured_cube(header));
     },
     "image"},
    {"png_4097_wide", [] { return glb_file(textured_cube(png_header(4097, 1))); }, "image-budget"},
    {"png_of_zero_height", [] { return glb_file(textured_cube(png_header(16, 0))); }, "image-budget"},
    {"thirty_three_images",
     [] {
       return cube_with([](GlbDocument& d) {
         for (int i = 0; i < 32; ++i) d.addImage(png_header(1, 1));
       });
     },
     "image-budget"},
    {"more_than_the_pixel_budget",
     [] {
       return cube_with([](GlbDocument& d) {
         // Four images of 16,777,216 pixels make 67,108,864, and the cube's own image comes on
         // top. Neither the side of 4096 nor the count of five is over its limit.
         for (int i = 0; i < 4; ++i) d.addImage(png_header(4096, 4096));
       });
     },
     "image-budget"},
    {"texture_source_out_of_range",
     [] { return cube_with([](GlbDocument& d) { d.json["textures"][0]["source"] = 1; }); }, "texture"},
    {"no_materials", [] { return cube_with([](GlbDocument& d) { d.json.erase("materials"); }); }, "material"},
    {"material_without_texture_reference",
     [] {
       return cube_with([](GlbDocument& d) {
         // The whole material is replaced, so a valid colour factor remains but no texture
         // reference.
         d.json["materials"][0] = {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}}}};
       });
     },
     "material"},
    {"texture_reference_with_index_not_first",
     [] { return cube_text("{\"index\":0}", "{\"texCoord\":0,\"index\":0}"); }, "material"},
    {"primitive_material_out_of_range",
     [] { return cube_with([](GlbDocument& d) { d.json["meshes"][0]["primitives"][0]["material"] = 1; }); },
     "material"},
    {"colour_factor_above_one",
     [] { return cube_text("{\"index\":0}}", "{\"index\":0},\"baseColorFactor\":[1.2,1,1,1]}"); },
     "material-color"},
    {"colour_factor_with_spaces",
     [] { return cube_text("{\"index\":0}}", "{\"index\":0},\"baseColorFactor\":[1, 1, 1, 1]}"); },
     "material-color"},
    {"colour_factor_of_three",
     [] { return cube_text("{\"index\":0}}", "{\"index\":0},\"baseColorFactor\":[1,1,1]}"); }, "material-color"},
};

// Uses the case names as test names, which GoogleTest requires to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, GlbRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

CpuModel accepted(const Bytes& bytes) {
  CpuModel model;
  std::string failure;
  // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used in a
  // function that returns a model.
  EXPECT_TRUE(parse_glb_bytes(bytes.data(), bytes.size(), model, failure)) << failure;
  return model;
}

TEST(GlbReader, TexturedCubeSharesVerticesBetweenItsTriangles) {
  CpuModel model = accepted(glb_file(textured_cube()));
  // Six faces of four corners give 24 vertices; six faces of two triangles give 36 indices.
  EXPECT_EQ(model.vertices.size(), 24u);
  ASSERT_EQ(model.indices.size(), 36u);
  ASSERT_EQ(model.drawRanges.size(), 1u);
  EXPECT_EQ(model.drawRanges[0].count, 36u);
  EXPECT_EQ(model.drawRanges[0].texture, 0u);
  EXPECT_EQ(model.images.size(), 1u);
  for (float c : model.centre) EXPECT_FLOAT_EQ(c, 0.5f);
  // Half the diagonal of a unit cube, about 0.866.
  EXPECT_FLOAT_EQ(model.radius, std::sqrt(3.0f) / 2);
  for (float c : model.drawRanges[0].color) EXPECT_EQ(c, 1.0f);
  for (const Vertex& v : model.vertices) EXPECT_EQ(v.color[3], 1.0f);
}

TEST(GlbReader, SecondPrimitiveOnTheSameAccessorsAddsOnlyUnseenValues) {
  CpuModel model = accepted(cube_with([](GlbDocument& d) {
    Json& first = d.json["meshes"][0]["primitives"][0];
    // These 12 indices touch values 0 to 7, which makes 8 vertices.
    first["indices"] = d.addIndices16({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    Json second = first;
    second["indices"] = d.addIndices32({6, 7, 8, 8, 9, 10});  // 6 and 7 were seen already
    d.json["meshes"][0]["primitives"].push_back(second);
  }));
  // 8 from the first primitive plus the new values 8, 9 and 10.
  EXPECT_EQ(model.vertices.size(), 11u);
  ASSERT_EQ(model.drawRanges.size(), 2u);
  EXPECT_EQ(model.drawRanges[1].first, 12u);
  EXPECT_EQ(model.drawRanges[1].count, 6u);
  // Entry 12 opens the second range and points to the vertex the first primitive built for value
  // 6.
  EXPECT_EQ(model.indices[12], 6u);
  EXPECT_EQ(model.indices[14], 8u);
}

TEST(GlbReader, OnlyIndexedVerticesAreBuiltAndBoundTheModel) {
  // Only the +z face (values 0..3) is drawn: 4 vertices, bounds of that face alone.
  CpuModel model = accepted(cube_with([](GlbDocument& d) {
    d.json["meshes"][0]["primitives"][0]["indices"] = d.addIndices16({0, 1, 2, 0, 2, 3});
  }));
  EXPECT_EQ(model.vertices.size(), 4u);
  EXPECT_FLOAT_EQ(model.centre[2], 1.0f);
  // Half the diagonal of the unit square, about 0.707; the whole cube would give 0.866.
  EXPECT_FLOAT_EQ(model.radius, std::sqrt(0.5f));
}

TEST(GlbReader, VertexColoursFillMissingAlphaWithOne) {
  for (const std::string type : {"VEC3", "VEC4"}) {
    CpuModel model = accepted(cube_with([&](GlbDocument& d) {
      std::vector<float> colours(24 * (type == "VEC3" ? 3 : 4), 0.25f);
      d.json["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = d.addFloats(colours, type);
    }));
    ASSERT_EQ(model.vertices.size(), 24u);
    EXPECT_EQ(model.vertices[0].color[0], 0.25f);
    EXPECT_EQ(model.vertices[0].color[3], type == "VEC3" ? 1.0f : 0.25f) << type;
  }
}

TEST(GlbReader, MaterialColourAndImageReachTheDrawRange) {
  CpuModel model = accepted(cube_with([](GlbDocument& d) {
    d.addPngMaterial(png_header(2, 2));  // image 1, texture 1, material 1
    // The four values differ, so a swapped component shows, and are exact in binary, so EXPECT_EQ
    // can compare them. The alpha of 0 must arrive unchanged although the shader ignores it.
    d.json["materials"][1]["pbrMetallicRoughness"]["baseColorFactor"] = {0.5, 0.25, 1, 0};
    d.json["meshes"][0]["primitives"][0]["material"] = 1;
  }));
  ASSERT_EQ(model.drawRanges.size(), 1u);
  EXPECT_EQ(model.drawRanges[0].texture, 1u);
  const float expected[4] = {0.5f, 0.25f, 1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(model.drawRanges[0].color[i], expected[i]);
}

TEST(GlbReader, LimitsAreInclusive) {
  // 256 primitives, each with its own vertex group and draw range.
  CpuModel model = accepted(cube_with([](GlbDocument& d) {
    Json primitive = d.json["meshes"][0]["primitives"][0];
    for (int i = 0; i < 255; ++i) {
      primitive["attributes"]["POSITION"] = d.addAccessor(0, 5126, 24, "VEC3");
      d.json["meshes"][0]["primitives"].push_back(primitive);
    }
  }));
  EXPECT_EQ(model.drawRanges.size(), 256u);
  // Primitives with different position accessors share no vertices, even on the same data: 256
  // times 24 is 6144.
  EXPECT_EQ(model.vertices.size(), 256u * 24u);
  // 32 images and a 4096-wide one.
  model = accepted(cube_with([](GlbDocument& d) {
    for (int i = 0; i < 30; ++i) d.addImage(png_header(1, 1));
    // One image from the cube, 30 small ones and this one make 32.
    d.addImage(png_header(4096, 1));
  }));
  EXPECT_EQ(model.images.size(), 32u);
}

TEST(GlbReader, NodeTransformsCountOnlyBeforeTheNodesArrayCloses) {
  // "scale" of a normal texture, after a nodes array without transforms, is no node transform.
  CpuModel model = accepted(cube_with([](GlbDocument& d) {
    Json materials = d.json["materials"];
    // ordered_json writes keys in insertion order, so materials are taken out and added again to
    // land behind the nodes in the text.
    d.json.erase("materials");
    d.json["nodes"] = Json::array({{{"mesh", 0}}});
    // A reader that searched the rest of the text for "scale" would take this for a node transform
    // and refuse the file.
    materials[0]["normalTexture"] = {{"index", 0}, {"scale", 1}};
    d.json["materials"] = materials;  // written after the nodes
  }));
  EXPECT_EQ(model.drawRanges.size(), 1u);
}

TEST(GlbReader, EmptyBinaryChunkLeavesRoomForTheNextOne) {
  GlbDocument cube = textured_cube();
  Bytes good = glb_file(cube);
  // The JSON chunk, then an empty binary chunk, then the real one.
  const std::size_t jsonEnd = 12 + 8 + (good[12] | good[13] << 8 | good[14] << 16);
  // jsonEnd is the 12-byte file header, the 8-byte chunk header and the JSON length, whose low
  // three bytes are read from offset 12.
  Bytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(jsonEnd));
  // A chunk header is the length and then the type: no bytes, then the type of the binary chunk.
  for (uint32_t word : {0u, 0x004E4942u}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  bytes.insert(bytes.end(), good.begin() + static_cast<std::ptrdiff_t>(jsonEnd), good.end());
  // A trailing chunk of another type whose length is not a multiple of four is skipped.
  for (uint32_t word : {3u, 0x12345678u}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  bytes.insert(bytes.end(), {1, 2, 3});
  put_le32(bytes, 8, static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(accepted(bytes).vertices.size(), 24u);
}

TEST(GlbReader, FirstNonEmptyJsonChunkIsRead) {
  GlbDocument cube = textured_cube();
  Bytes good = glb_file(cube);
  // An empty JSON chunk before the document and a broken one after the binary chunk.
  Bytes bytes(good.begin(), good.begin() + 12);
  for (uint32_t word : {0u, 0x4E4F534Au}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  bytes.insert(bytes.end(), good.begin() + 12, good.end());
  // This parses as JSON but has no buffer views: if the reader took this chunk, the file would be
  // refused.
  const std::string junk = "{}  ";
  for (uint32_t word : {uint32_t(junk.size()), 0x4E4F534Au}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  bytes.insert(bytes.end(), junk.begin(), junk.end());
  put_le32(bytes, 8, static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(accepted(bytes).vertices.size(), 24u);
}

// The process id in the directory name keeps test processes that run at the same time apart, and
// TearDown removes the directory with its files.
class GlbFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("glb-reader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string read(const std::string& path) {
    CpuModel model;
    // Stays "accepted" unless the reader writes a failure word, so one string tells both outcomes.
    std::string failure = "accepted";
    parse_glb(path, model, failure);
    return failure;
  }
  std::filesystem::path dir_;
};

TEST_F(GlbFile, PathOpenAndSizeRefusals) {
  testing::write_file(dir_ / "cube.glb", glb_file(textured_cube()));
  testing::write_file(dir_ / "cube.GLB", glb_file(textured_cube()));
  testing::write_file(dir_ / "short.glb", Bytes(19, 0));
  std::filesystem::create_directories(dir_ / "folder.glb");
  EXPECT_EQ(read((dir_ / "cube.glb").string()), "accepted");
  EXPECT_EQ(read(""), "path");
  // A relative name is refused although it ends in .glb, and so is the upper-case suffix below.
  EXPECT_EQ(read("cube.glb"), "path");
  EXPECT_EQ(read((dir_ / "cube.GLB").string()), "path");
  // The name checked must be the name opened: nothing after a NUL byte may supply ".glb".
  std::string truncated = (dir_ / "cube.glb").string() + std::string(1, '\0') + ".glb";
  EXPECT_EQ(read(truncated), "path");
  EXPECT_EQ(read((dir_ / "missing.glb").string()), "open");
  EXPECT_EQ(read((dir_ / "short.glb").string()), "size");
  const std::string folder = read((dir_ / "folder.glb").string());
  EXPECT_TRUE(folder == "size" || folder == "read") << folder;
  // A FIFO with no writer would block a plain open() for ever.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.glb").c_str(), 0600), 0);
  // The call must return at all: it refuses the FIFO with "size" instead of waiting for a writer.
  EXPECT_EQ(read((dir_ / "pipe.glb").string()), "size");
}

}  // namespace
}  // namespace diro::model
