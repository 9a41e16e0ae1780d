/*
 * Turns a GLB file or buffer into a CpuModel through a fixed chain of steps that stops at the
 * first refusal. The path entry point checks and loads the file, then hands its bytes to the
 * in-memory one, which runs a single reader object. The chunk step locates the JSON text and the
 * binary data, views and accessors become bounds-checked tables, and the mesh and image steps
 * index into those tables. Draw ranges carry material numbers until the last step swaps in image
 * numbers and colours. JSON text and binary data are used in place, so the input bytes must stay
 * alive during the read.
 */
#include "glb_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "compact_json.h"
#include "ostrel/core/detail/file_descriptor.h"

namespace diro::model {
namespace {

using namespace compact_json;

// Compared as little-endian words: the file bytes 67 6C 54 46 come out of le32 as 0x46546C67.
constexpr uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;  // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;   // "BIN\0"
constexpr uint32_t kUnsignedShort = 5123;
constexpr uint32_t kUnsignedInt = 5125;
constexpr uint32_t kFloat = 5126;
// Stands for "no COLOR_0" and takes part in the group comparison, so a coloured and an uncoloured
// primitive do not share vertices.
constexpr uint64_t kNoColor = std::numeric_limits<uint64_t>::max();

// The 12-byte file header plus one 8-byte chunk header.
constexpr std::size_t kMinFileBytes = 20;
// This bounds the positions of one accessor, while kMaxVertices bounds the vertices gathered over
// the whole model.
constexpr uint64_t kMaxPositions = 400000;
constexpr std::size_t kMaxVertices = 400000;
constexpr uint64_t kMaxIndices = 1000000;
constexpr std::size_t kMaxVertexGroups = 256;
constexpr std::size_t kMaxDrawRanges = 256;
constexpr std::size_t kMaxImages = 32;
constexpr uint64_t kMaxImageBytes = 33554432;
constexpr uint32_t kMaxImageSide = 4096;
// Summed over all images: 67108864 is four images of 4096 x 4096.
constexpr uint64_t kMaxImagePixels = 67108864;
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Both numbers count bytes from the start of the binary chunk; readViews admits a view only if it
// ends within that chunk.
struct BufferView {
  uint64_t offset = 0;
  uint64_t length = 0;
};

// Once stored, `view` is a valid index into views_ and the elements fit that view when packed
// without gaps, which holds because checkLayout refuses strides.
struct Accessor {
  uint64_t view = 0;
  uint32_t componentType = 0;
  uint64_t count = 0;
  uint64_t components = 0;
  uint64_t byteOffset = 0;
};

// Primitives that name the same four accessors share one group, so a vertex they have in common is
// stored once. `vertexOf` maps an index from the document to its number in the model's vertices.
struct VertexGroup {
  uint64_t position, normal, uv, color;
  std::unordered_map<uint32_t, uint32_t> vertexOf;
};

// `image` is already an image number: the step through the texture table is done when the material
// is read.
struct Material {
  uint64_t image = 0;
  float color[4] = {1, 1, 1, 1};
};

// Built byte by byte, so neither the alignment of `p` nor the byte order of the host matters.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// PNG stores its dimensions in big-endian order, unlike the GLB container.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
float le_float(const uint8_t* p) {
  uint32_t bits = le32(p);
  float value;
  // Copies the bits, because reading the integer through a float pointer would break the aliasing
  // rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// True means the result did not fit; the output then holds the wrapped value and must not be used.
bool add_overflows(uint64_t a, uint64_t b, uint64_t& sum) { return __builtin_add_overflow(a, b, &sum); }
bool mul_overflows(uint64_t a, uint64_t b, uint64_t& product) { return __builtin_mul_overflow(a, b, &product); }

// One read of one document. Each step returns false after recording its failure word.
class GlbReader {
 public:
  GlbReader(const uint8_t* data, std::size_t size, CpuModel& model, std::string& failure)
      : data_(data), size_(size), model_(model), failure_(failure) {}

  // The order is binding: accessors look up views, meshes look up accessors, the bounds come from
  // the vertices the meshes produced, and textures, materials and draw ranges each check their
  // numbers against the table filled just before.
  bool read() {
    return readHeader() && readChunks() && readViews() && readAccessors() && checkLayout() &&
           readMeshes() && computeBounds() && readImages() && readTextures() && readMaterials() &&
           resolveDrawRanges();
  }

 private:
  bool fail(const char* word) {
    failure_ = word;
    return false;
  }

  bool readHeader() {
    // Must come first, since the header words below are read without further checks. The length
    // stored in the header has to equal the real size, so trailing bytes are refused.
    if (size_ < kMinFileBytes || size_ > kMaxGlbBytes) return fail("size");
    if (le32(data_) != kMagic || le32(data_ + 4) != 2 || le32(data_ + 8) != size_) return fail("header");
    return true;
  }

  bool readChunks() {
    std::size_t offset = 12;
    while (offset < size_) {
      // `offset` is below size_ here, so the subtraction cannot wrap; the same holds for the
      // length test after the chunk header is skipped.
      if (size_ - offset < 8) return fail("chunk");
      const uint32_t length = le32(data_ + offset);
      const uint32_t type = le32(data_ + offset + 4);
      offset += 8;
      if (length > size_ - offset) return fail("chunk");
      const uint8_t* chunk = data_ + offset;
      // The first non-empty chunk of each kind wins; later ones and chunks of other types are
      // skipped.
      if (type == kChunkJson && json_.empty()) {
        json_ = std::string_view(reinterpret_cast<const char*>(chunk), length);
      } else if (type == kChunkBin && binSize_ == 0) {
        bin_ = chunk;
        binSize_ = length;
      }
      offset += length;
    }
    if (json_.empty() || binSize_ == 0) return fail("chunks");
    return true;
  }

  bool readViews() {
    std::string_view array;
    if (!json_array(json_, "bufferViews", array)) return fail("views");
    for (std::string_view object : json_objects(array)) {
      BufferView view;
      // The length is required, whereas a missing offset means 0.
      if (!json_uint(object, "byteLength", view.length)) return fail("view");
      if (!optionalUint(object, "byteOffset", view.offset)) return fail("view");
      // Written as a subtraction so that huge values cannot wrap: with 100 bytes of data, offset
      // 90 and length 20, the test is 20 > 10 and the view is refused.
      if (view.offset > binSize_ || view.length > binSize_ - view.offset) return fail("view");
      views_.push_back(view);
    }
    if (views_.empty()) return fail("views");
    return true;
  }

  bool readAccessors() {
    std::string_view array;
    if (!json_array(json_, "accessors", array)) return fail("accessors");
    // The order matters: position + 1 is the number of components, so "VEC3" at position 2 gives
    // 3. Matrix types are not listed and are therefore refused.
    static const std::vector<std::string_view> kTypes = {"SCALAR", "VEC2", "VEC3", "VEC4"};
    for (std::string_view object : json_objects(array)) {
      Accessor accessor;
      uint64_t componentType = 0;
      std::size_t type = 0;
      if (!json_uint(object, "bufferView", accessor.view) || !json_uint(object, "componentType", componentType) ||
          !json_uint(object, "count", accessor.count) || accessor.view >= views_.size() ||
          !quoted_value(object, "type", kTypes, type)) {
        return fail("accessor");
      }
      if (!optionalUint(object, "byteOffset", accessor.byteOffset)) return fail("accessor");
      accessor.components = type + 1;
      uint64_t componentSize = 0;
      if (componentType == kUnsignedShort) componentSize = 2;
      else if (componentType == kUnsignedInt || componentType == kFloat) componentSize = 4;
      else return fail("accessor-bounds");
      accessor.componentType = static_cast<uint32_t>(componentType);
      const BufferView& view = views_[accessor.view];
      uint64_t bytes = 0;
      // Ten VEC3 floats need 10 * 3 * 4 = 120 bytes, which must fit in what the view has left
      // after the accessor's offset. Each product is checked, since `count` may be any 64-bit
      // number.
      if (mul_overflows(accessor.count, accessor.components, bytes) || mul_overflows(bytes, componentSize, bytes) ||
          accessor.byteOffset > view.length || bytes > view.length - accessor.byteOffset) {
        return fail("accessor-bounds");
      }
      accessors_.push_back(accessor);
    }
    return true;
  }

  // Strides, sparse storage and node transforms would all need reading that this viewer does
  // not do; refusing them keeps a model from being drawn wrongly.
  bool checkLayout() {
    // A purely textual test over the whole JSON, so the quoted word refuses the file wherever it
    // stands, even in a part no mesh uses.
    if (contains_quoted(json_, "byteStride") || contains_quoted(json_, "sparse") || nodeTransform()) {
      return fail("unsupported-layout");
    }
    return true;
  }

  // `"nodes"` followed, before any closing bracket, by a quoted transform member.
  bool nodeTransform() const {
    static constexpr std::string_view kNodes = "\"nodes\"";
    static constexpr std::string_view kTransforms[] = {"\"matrix\"", "\"translation\"", "\"rotation\"",
                                                       "\"scale\""};
    bool open = false;
    std::size_t openFrom = 0;
    for (std::size_t i = 0; i < json_.size(); ++i) {
      if (json_[i] == ']') {
        open = false;
        continue;
      }
      if (json_[i] != '"') continue;
      std::string_view rest = json_.substr(i);
      if (open && i >= openFrom) {
        for (std::string_view transform : kTransforms) {
          if (rest.substr(0, transform.size()) == transform) return true;
        }
      }
      // The search can open again after a bracket closed it, so the node list of a scene does not
      // hide a top-level "nodes" array that follows.
      if (!open && rest.substr(0, kNodes.size()) == kNodes) {
        open = true;
        openFrom = i + kNodes.size();
      }
    }
    return false;
  }

  bool readMeshes() {
    std::string_view meshes;
    if (!json_array(json_, "meshes", meshes)) return fail("mesh");
    // Starting from opposite infinities lets the first vertex set both ends of each axis.
    for (int axis = 0; axis < 3; ++axis) {
      min_[axis] = std::numeric_limits<float>::infinity();
      max_[axis] = -std::numeric_limits<float>::infinity();
    }
    for (std::string_view mesh : json_objects(meshes)) {
      std::string_view primitives;
      if (!json_array(mesh, "primitives", primitives)) return fail("primitive");
      for (std::string_view primitive : json_objects(primitives)) {
        if (!readPrimitive(primitive)) return false;
      }
    }
    // Later steps rely on at least one range, and so at least one vertex, being present.
    if (model_.drawRanges.empty()) return fail("primitive");
    return true;
  }

  // Where an attribute's data starts in the binary chunk, after checking that `count`
  // elements of `elementSize` bytes lie within the chunk and within the accessor's view.
  bool attributeStart(const Accessor& accessor, uint64_t elementSize, uint64_t& start) const {
    const BufferView& view = views_[accessor.view];
    // `end` is measured from the chunk and `inView` from the view. With a view at 100, an accessor
    // offset of 20 and ten 12-byte elements, start is 120, end 240 and inView 140.
    uint64_t bytes = 0, end = 0, inView = 0;
    return !add_overflows(view.offset, accessor.byteOffset, start) &&
           !mul_overflows(accessor.count, elementSize, bytes) && !add_overflows(start, bytes, end) &&
           end <= binSize_ && !add_overflows(accessor.byteOffset, bytes, inView) && inView <= view.length;
  }

  bool readPrimitive(std::string_view primitive) {
    uint64_t position = 0, normal = 0, uv = 0, indices = 0, material = 0, color = kNoColor;
    if (!json_uint(primitive, "POSITION", position) || !json_uint(primitive, "NORMAL", normal) ||
        !json_uint(primitive, "TEXCOORD_0", uv) || !json_uint(primitive, "indices", indices) ||
        !json_uint(primitive, "material", material)) {
      return fail("primitive");
    }
    // A COLOR_0 that is named but cannot be read as a number is refused instead of being drawn as
    // if there were no colours.
    if (contains_quoted(primitive, "COLOR_0") && !json_uint(primitive, "COLOR_0", color)) return fail("attributes");
    // glTF takes 4, triangles, when the mode is missing, so only a different explicit value is
    // refused.
    if (contains_quoted(primitive, "mode")) {
      uint64_t mode = 0;
      if (!json_uint(primitive, "mode", mode) || mode != 4) return fail("primitive-mode");
    }
    const bool hasColor = color != kNoColor;
    const uint64_t count = accessors_.size();
    if (position >= count || normal >= count || uv >= count || (hasColor && color >= count) || indices >= count) {
      return fail("attributes");
    }
    const Accessor& pos = accessors_[position];
    const Accessor& nrm = accessors_[normal];
    const Accessor& tex = accessors_[uv];
    const Accessor* col = hasColor ? &accessors_[color] : nullptr;
    // One index selects position, normal, texture coordinate and colour together, so all of these
    // accessors must have the same count.
    if (pos.componentType != kFloat || pos.components != 3 || nrm.componentType != kFloat || nrm.components != 3 ||
        tex.componentType != kFloat || tex.components != 2 || nrm.count != pos.count || pos.count < 1 ||
        pos.count > kMaxPositions || tex.count != pos.count ||
        (col && (col->componentType != kFloat || col->components < 3 || col->count != pos.count))) {
      return fail("attributes");
    }

    VertexGroup* group = nullptr;
    for (VertexGroup& existing : groups_) {
      if (existing.position == position && existing.normal == normal && existing.uv == uv && existing.color == color) {
        group = &existing;
        break;
      }
    }
    if (!group) {
      if (groups_.size() >= kMaxVertexGroups) return fail("vertex-budget");
      groups_.push_back(VertexGroup{position, normal, uv, color, {}});
      // The pointer stays valid for the rest of this call because groups_ grows only here, once
      // per primitive.
      group = &groups_.back();
    }

    uint64_t posStart = 0, nrmStart = 0, texStart = 0, colStart = 0;
    // 12 bytes for three components, 16 for four; with three, alpha keeps its default of 1.
    const uint64_t colorSize = col ? 4 * col->components : 0;
    if (!attributeStart(pos, 12, posStart) || !attributeStart(nrm, 12, nrmStart) || !attributeStart(tex, 8, texStart) ||
        (col && !attributeStart(*col, colorSize, colStart))) {
      return fail("attribute-bounds");
    }

    const Accessor& ind = accessors_[indices];
    uint64_t indStart = 0;
    // Any type other than unsigned short gets 4 here; a float accessor is then turned away by the
    // type test below.
    const uint64_t indexSize = ind.componentType == kUnsignedShort ? 2 : 4;
    const uint64_t before = model_.indices.size();
    // Indices must form whole triangles. `before` makes the limit a running total, and the sum
    // cannot wrap because the count has been capped by then.
    if (ind.components != 1 || ind.count < 1 || ind.count > kMaxIndices || ind.count % 3 != 0 ||
        before + ind.count > kMaxIndices || model_.drawRanges.size() >= kMaxDrawRanges ||
        (ind.componentType != kUnsignedShort && ind.componentType != kUnsignedInt) ||
        !attributeStart(ind, indexSize, indStart)) {
      return fail("indices");
    }

    // Renumbers the indices in order of first use: 7, 8, 9, 9, 8, 10 in an empty model become 0,
    // 1, 2, 2, 1, 3 with four vertices stored. Vertices that no index names are not copied and do
    // not affect the bounds.
    for (uint64_t i = 0; i < ind.count; ++i) {
      const uint8_t* at = bin_ + indStart + i * indexSize;
      const uint32_t value = indexSize == 2 ? le16(at) : le32(at);
      // This keeps the attribute reads below in range, since attributeStart has only vouched for
      // `count` elements.
      if (value >= pos.count) return fail("index-bounds");
      auto known = group->vertexOf.find(value);
      if (known != group->vertexOf.end()) {
        model_.indices.push_back(known->second);
        continue;
      }
      if (model_.vertices.size() >= kMaxVertices) return fail("vertex-budget");
      Vertex vertex;
      for (int k = 0; k < 3; ++k) {
        vertex.position[k] = le_float(bin_ + posStart + value * 12ull + k * 4);
        vertex.normal[k] = le_float(bin_ + nrmStart + value * 12ull + k * 4);
      }
      for (int k = 0; k < 2; ++k) vertex.uv[k] = le_float(bin_ + texStart + value * 8ull + k * 4);
      // Without a colour accessor the loop does not run and the vertex stays white.
      for (uint64_t k = 0; col && k < col->components; ++k) {
        vertex.color[k] = le_float(bin_ + colStart + value * colorSize + k * 4);
      }
      // Infinities and NaN are refused before they can reach the bounds or the vertex buffer.
      for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(vertex.position[axis]) || !std::isfinite(vertex.normal[axis])) return fail("attributes");
        min_[axis] = std::min(min_[axis], vertex.position[axis]);
        max_[axis] = std::max(max_[axis], vertex.position[axis]);
      }
      for (float value : vertex.uv) {
        if (!std::isfinite(value)) return fail("attributes");
      }
      for (float value : vertex.color) {
        if (!std::isfinite(value)) return fail("attributes");
      }
      // Taken before the push, so it equals the position the vertex is about to get.
      const uint32_t number = static_cast<uint32_t>(model_.vertices.size());
      model_.vertices.push_back(vertex);
      group->vertexOf.emplace(value, number);
      model_.indices.push_back(number);
    }

    DrawRange range;
    // Counted in indices, not bytes; the renderer converts it to a byte offset.
    range.first = before;
    range.count = ind.count;
    // Not checked yet, because materials are read later; resolveDrawRanges does both the check and
    // the replacement.
    range.texture = material;
    model_.drawRanges.push_back(range);
    return true;
  }

  bool computeBounds() {
    // The radius is half the diagonal of the bounding box: a 2 x 4 x 4 box has halves 1, 2, 2 and
    // radius sqrt(9) = 3. Doubles keep the sum of two large floats from overflowing.
    double radiusSquared = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const double low = min_[axis], high = max_[axis];
      model_.centre[axis] = static_cast<float>((low + high) / 2);
      const double half = (high - low) / 2;
      radiusSquared += half * half;
    }
    const float radius = static_cast<float>(std::sqrt(radiusSquared));
    // A model whose vertices all share one point has radius 0 and is refused here.
    if (!std::isfinite(radius) || !(radius > 0)) return fail("bounds");
    model_.radius = radius;
    return true;
  }

  bool readImages() {
    std::string_view array;
    // A missing array passes this step, but the read still fails later: every draw range needs a
    // material, each material a texture and each texture an image.
    if (!json_array(json_, "images", array)) return true;
    uint64_t totalBytes = 0, totalPixels = 0;
    for (std::string_view object : json_objects(array)) {
      uint64_t viewNumber = 0;
      std::size_t which = 0;
      if (!json_uint(object, "bufferView", viewNumber) || viewNumber >= views_.size() ||
          !quoted_value(object, "mimeType", {"image/png"}, which)) {
        return fail("image");
      }
      const BufferView& view = views_[viewNumber];
      if (model_.images.size() >= kMaxImages || totalBytes + view.length > kMaxImageBytes) return fail("image-budget");
      uint64_t end = 0;
      if (add_overflows(view.offset, view.length, end) || end > binSize_) return fail("image");
      const uint8_t* png = bin_ + view.offset;
      // 24 bytes cover the signature (8), the length and name of the first chunk (4 + 4), and the
      // width and height at 16 and 20.
      if (view.length < 24 || std::memcmp(png, kPngSignature, 8) != 0 || std::memcmp(png + 12, "IHDR", 4) != 0) {
        return fail("image");
      }
      // Taken from the PNG header, so an oversized image is refused without being decoded.
      const uint32_t width = be32(png + 16), height = be32(png + 20);
      if (width < 1 || width > kMaxImageSide || height < 1 || height > kMaxImageSide) return fail("image-budget");
      const uint64_t pixels = uint64_t(width) * height;
      if (totalPixels + pixels > kMaxImagePixels) return fail("image-budget");
      // A copy, so the model does not depend on the input buffer after the read.
      model_.images.emplace_back(png, png + view.length);
      totalBytes += view.length;
      totalPixels += pixels;
    }
    return true;
  }

  bool readTextures() {
    std::string_view array;
    if (!json_array(json_, "textures", array)) return true;
    for (std::string_view object : json_objects(array)) {
      uint64_t source = 0;
      if (!json_uint(object, "source", source) || source >= model_.images.size()) return fail("texture");
      // One entry per texture object, so the position in this table is the texture number that
      // materials use.
      textureImages_.push_back(source);
    }
    return true;
  }

  bool readMaterials() {
    std::string_view array;
    if (!json_array(json_, "materials", array)) return true;
    for (std::string_view object : json_objects(array)) {
      uint64_t texture = 0;
      // The prefix must match literally, so "index" has to be the first member of the texture
      // reference.
      if (!uint_after(object, "\"baseColorTexture\":{\"index\":", texture) || texture >= textureImages_.size()) {
        return fail("material");
      }
      Material material;
      material.image = textureImages_[texture];
      if (!parse_color(object, material.color)) return fail("material-color");
      materials_.push_back(material);
    }
    return true;
  }

  bool resolveDrawRanges() {
    for (DrawRange& range : model_.drawRanges) {
      if (range.texture >= materials_.size()) return fail("material");
      // The material is looked up before `texture` is overwritten, as the same field holds the
      // material number now and the image number afterwards.
      const Material& material = materials_[range.texture];
      range.texture = material.image;
      std::memcpy(range.color, material.color, sizeof range.color);
    }
    return true;
  }

  // An optional number keeps its default when absent; one too large for 64 bits is refused
  // rather than silently read as the default.
  static bool optionalUint(std::string_view object, std::string_view key, uint64_t& out) {
    uint64_t value = 0;
    switch (find_uint(object, key, value)) {
      case UintForm::found: out = value; return true;
      case UintForm::absent: return true;
      case UintForm::overflow: return false;
    }
    return false;
  }

  const uint8_t* data_;
  std::size_t size_;
  CpuModel& model_;
  std::string& failure_;
  std::string_view json_;
  const uint8_t* bin_ = nullptr;
  std::size_t binSize_ = 0;
  // In these tables an entry's position is its number in the document, or for groups_ simply the
  // order of first use; a step fails instead of skipping an object, which would shift the numbers
  // after it.
  std::vector<BufferView> views_;
  std::vector<Accessor> accessors_;
  std::vector<VertexGroup> groups_;
  std::vector<uint64_t> textureImages_;
  std::vector<Material> materials_;
  float min_[3] = {0, 0, 0};
  float max_[3] = {0, 0, 0};
};

bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A read may deliver fewer bytes than asked for, so it repeats until the buffer is full. End of
// file before that counts as failure, for instance when the file shrank after its size was taken.
bool read_whole(int fd, uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, into + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool parse_glb_bytes(const uint8_t* data, std::size_t size, CpuModel& model, std::string& failure) {
  try {
    // The tables and the model grow during the read, so running out of memory is turned into a
    // failure word here.
    return GlbReader(data, size, model, failure).read();
  } catch (const std::bad_alloc&) {
    failure = "read";
    return false;
  }
}

bool parse_glb(const std::string& path, CpuModel& model, std::string& failure) {
  try {
    // A path with a NUL byte would open a shorter name than the one checked here.
    if (path.empty() || path.front() != '/' || !ends_with(path, ".glb") ||
        path.find('\0') != std::string::npos) {
      failure = "path";
      return false;
    }
    // Non-blocking, so that a FIFO given as a model cannot hold the UI thread in open(); it
    // then has no size and is refused like an empty file.
    ostrel::core::detail::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
      failure = "open";
      return false;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the size belongs to the very file that is read.
    if (::fstat(file.Get(), &info) != 0) {
      failure = "read";
      return false;
    }
    // Checked before the buffer is allocated, which caps that allocation at kMaxGlbBytes.
    if (info.st_size < static_cast<off_t>(kMinFileBytes) || info.st_size > static_cast<off_t>(kMaxGlbBytes)) {
      failure = "size";
      return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    if (!read_whole(file.Get(), bytes.data(), bytes.size())) {
      failure = "read";
      return false;
    }
    return parse_glb_bytes(bytes.data(), bytes.size(), model, failure);
  } catch (const std::bad_alloc&) {
    failure = "read";
    return false;
  }
}

}  // namespace diro::model
