/*
 * Checks the Aleph mesh from bytes to screen. GlbFixture writes small GLB files in memory, each
 * test bending one part of them, and AlephMesh::parse has to read them exactly or refuse them with
 * one fixed message. The paint tests then draw hand-made meshes to an image and compare single
 * pixels. The last test runs the loader widgets on a shared source, with accepted and refused
 * bytes, and counts how often the source is read.
 */
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/aleph_mesh.h>
#include <diro/testing/screen.h>

#include <cairomm/surface.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace diro::dashboard {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the four bytes lowest first, as GLB stores numbers, whatever the byte order of the
// machine: 1.0f is 0x3F800000 and becomes 00 00 80 3F. The bit pattern is kept as it is, so NaN
// and infinity go through unchanged.
void putFloat(Bytes& out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(bits >> shift));
}

// One GLB as the tests want it: `count` points (a triangle fan of small values unless given),
// with the accessor and view members spliced into the JSON text.
struct GlbFixture {
  // Used both for the points written and for the count declared in the JSON, so the two agree
  // unless a test breaks them apart.
  int count = 3;
  // The three extras are pasted in as raw text after an existing member, so each has to begin with
  // its own comma.
  std::string accessorExtra;  // e.g. ,"byteOffset":4
  std::string viewExtra;      // e.g. ,"byteStride":16
  std::string primitiveExtra; // e.g. ,"indices":1
  std::string componentType = "5126";
  // Pasted in raw as well, hence the inner quotes; without them a test can put a number where a
  // string belongs.
  std::string type = "\"VEC3\"";
  int padAfterPoint = 0;      // bytes after each point (for strides)
  // x and z wrap at 50 to keep even the largest mesh near the axis: at most the root of 49² + 49²,
  // about 69, against the 240 that is refused below. y is free to grow and reaches 23,998 at
  // 12,000 points.
  std::function<AlephPoint(int)> point = [](int i) { return AlephPoint{float(i % 50), float(2 * i), float(-(i % 50))}; };

  Bytes bytes() const {
    Bytes binary;
    for (int i = 0; i < count; ++i) {
      const AlephPoint p = point(i);
      putFloat(binary, p.x);
      putFloat(binary, p.y);
      putFloat(binary, p.z);
      // Follows the last point too, so the data is a whole number of strides long. The filler is
      // not zero, so a reader that took it for a coordinate would give a wrong point.
      binary.insert(binary.end(), std::size_t(padAfterPoint), 0xEE);
    }
    const std::string json = R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0})" + primitiveExtra +
                             R"(}]}],"accessors":[{"bufferView":0,"componentType":)" + componentType +
                             R"(,"type":)" + type + R"(,"count":)" + std::to_string(count) + accessorExtra +
                             R"(}],"bufferViews":[{"buffer":0)" + viewExtra + "}]}";
    return alephGlbBytes(json, binary);
  }
};

// An exception of another type is not caught here and fails the test as well, so both the type and
// the exact text are fixed.
void expectRefused(const Bytes& bytes) {
  try {
    AlephMesh::parse(bytes);
    ADD_FAILURE() << "the mesh was accepted";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Invalid bundled Aleph GLB");
  }
}

TEST(AlephMeshTest, EveryFaultOfTheLayoutGivesTheOneFormatError) {
  struct Case {
    const char* name;
    std::function<Bytes()> bytes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case starts from a file that is valid but for one fault. The offset case, for example,
  // has 3 points of 12 bytes, 36 in all, and moves the start by 4, so the last point would end at
  // byte 40. The faulty coordinates sit at different points, so checking the first one alone would
  // not pass.
  const Case cases[] = {
      {"indices present", [] { GlbFixture f; f.primitiveExtra = R"(,"indices":1)"; return f.bytes(); }},
      {"component type not float", [] { GlbFixture f; f.componentType = "5125"; return f.bytes(); }},
      {"type not VEC3", [] { GlbFixture f; f.type = "\"VEC2\""; return f.bytes(); }},
      {"type not a string", [] { GlbFixture f; f.type = "3"; return f.bytes(); }},
      {"12,003 points", [] { GlbFixture f; f.count = 12003; return f.bytes(); }},
      {"a count not divisible by 3", [] { GlbFixture f; f.count = 4; return f.bytes(); }},
      {"total length one more than the bytes", [] {
         Bytes b = GlbFixture{}.bytes();
         // Bytes 8 to 11 of a GLB hold its total length, lowest byte first.
         b[8] += 1;
         return b;
       }},
      {"total length one less than the bytes", [] {
         Bytes b = GlbFixture{}.bytes();
         // The header still gives the old length, now one short of the bytes at hand.
         b.push_back(0);
         return b;
       }},
      {"a read past the end", [] { GlbFixture f; f.accessorExtra = R"(,"byteOffset":4)"; return f.bytes(); }},
      {"a NaN coordinate", [nan] {
         GlbFixture f;
         f.point = [nan](int i) { return AlephPoint{0, i == 1 ? nan : 0, 0}; };
         return f.bytes();
       }},
      {"an infinite coordinate", [] {
         GlbFixture f;
         f.point = [](int i) { return AlephPoint{0, 0, i == 2 ? std::numeric_limits<float>::infinity() : 0}; };
         return f.bytes();
       }},
      {"a point at distance 240 from the axis", [] {
         GlbFixture f;
         // The axis is y: the root of 144² + 192² is exactly 240, so the limit itself is already
         // refused.
         f.point = [](int i) { return i == 2 ? AlephPoint{144, 0, 192} : AlephPoint{}; };
         return f.bytes();
       }},
      {"a point beyond the viewer on z", [] {
         GlbFixture f;
         f.point = [](int i) { return i == 0 ? AlephPoint{0, 0, 300} : AlephPoint{}; };
         return f.bytes();
       }},
      {"shorter than 28 bytes", [] { return Bytes(27, 0); }},
      {"wrong magic", [] { Bytes b = GlbFixture{}.bytes(); b[0] = 'x'; return b; }},
      {"version 1", [] { Bytes b = GlbFixture{}.bytes(); b[4] = 1; return b; }},
      {"JSON length past the end", [] { Bytes b = GlbFixture{}.bytes(); b[13] = 0x7F; return b; }},
      {"malformed UTF-8", [] { return alephGlbBytes("{\"a\":\"\xC3\x28\"}", {}); }},
      {"not JSON", [] { return alephGlbBytes("{meshes", {}); }},
      {"no meshes", [] { return alephGlbBytes("{}", {}); }},
      {"count negative", [] { GlbFixture f; f.count = 0; f.accessorExtra = ""; Bytes b = f.bytes();
                               // Takes the finished file apart to change the JSON: the first 20
                               // bytes are the file header and the JSON chunk's header, the last 8
                               // the header of the empty binary chunk, 28 together. Wrapping the
                               // text again gives it correct lengths, so only the count is at
                               // fault. It is -3 so that divisibility by 3 cannot be what refuses
                               // it.
                               std::string s(b.begin(), b.end());
                               s.replace(s.find("\"count\":0"), 9, "\"count\":-3");
                               return alephGlbBytes(s.substr(20, s.size() - 28), {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(c.bytes());
  }
}

TEST(AlephMeshTest, StridesOffsetsAndAnEmptyMesh) {
  GlbFixture packed;
  const AlephMesh tight = AlephMesh::parse(packed.bytes());
  ASSERT_EQ(tight.vertices.size(), 3u);
  // Point 2 of the fixture: x is 2, y is twice 2, z is -2. This mesh is the yardstick for the
  // strided and offset ones.
  EXPECT_EQ(tight.vertices[2], (AlephPoint{2, 4, -2}));

  GlbFixture strided;
  strided.viewExtra = R"(,"byteStride":16)";
  strided.padAfterPoint = 4;
  EXPECT_EQ(AlephMesh::parse(strided.bytes()).vertices, tight.vertices) << "stride 16 skips 4 bytes after each";

  GlbFixture offset;  // the first point sits behind 8 bytes of the view and 4 of the accessor
  offset.count = 3;
  // The 12 filler bytes are the two offsets together, so the points fill bytes 12 to 47 and end
  // with the data. Leaving out either offset would read filler as the first point.
  Bytes binary(12, 0xAB);
  for (int i = 0; i < 3; ++i) {
    putFloat(binary, float(i));
    putFloat(binary, float(2 * i));
    putFloat(binary, float(-i));
  }
  const std::string json =
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3,"byteOffset":4}],"bufferViews":[{"byteOffset":8}]})";
  EXPECT_EQ(AlephMesh::parse(alephGlbBytes(json, binary)).vertices, tight.vertices);

  GlbFixture empty;
  // Zero is divisible by 3 and counts as a mesh without triangles, not as a fault.
  empty.count = 0;
  EXPECT_TRUE(AlephMesh::parse(empty.bytes()).vertices.empty());

  GlbFixture most;
  // The largest count accepted; one triangle more, 12,003, is refused above.
  most.count = 12000;
  EXPECT_EQ(AlephMesh::parse(most.bytes()).vertices.size(), 12000u);

  const AlephMesh standIn = AlephMesh::parse(standInAlephGlb());
  // The loader test uses these same bytes as its accepted case, so they must parse to whole
  // triangles and at least one of them.
  EXPECT_FALSE(standIn.vertices.empty());
  EXPECT_EQ(standIn.vertices.size() % 3, 0u);
}

// The colour of the pixel at (x, y) of a painted 120 x 120 image, 0 where nothing was drawn.
std::uint32_t pixelAt(const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint, int x, int y) {
  // A new image is all zero, which is why 0 can stand for a pixel nobody painted.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 120, 120);
  paint(Cairo::Context::create(surface));
  surface->flush();
  // The stride counts bytes, so the row is found on the byte pointer before the cast, and x then
  // counts whole pixels. The flush must come first, or drawing still pending could be missed.
  return reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride())[x];
}

TEST(AlephPaintTest, FlatShadingIgnoresTheSideOfTheFaceAndSkipsLines) {
  // A triangle facing the viewer (normal along z): shade 0.52 + 0.48 * 0.85 = 0.928.
  AlephMesh front{{{-40, -40, 0}, {40, -40, 0}, {0, 40, 0}}};
  // The same corners in the other order, which turns the normal around. Both must come out equally
  // bright.
  AlephMesh back{{{-40, -40, 0}, {0, 40, 0}, {40, -40, 0}}};
  const std::uint32_t white = 0xFFFFFFFF;
  const auto paintOf = [&](const AlephMesh& mesh) {
    return [&mesh, white](const Cairo::RefPtr<Cairo::Context>& cr) { paintAlephMesh(cr, mesh, 0, 120, 120, white); };
  };
  // 255 * 0.928 is 236.64, rounded to 237; with a white base all three channels get it, so the
  // pixel is 0xFFEDEDED.
  const std::uint32_t shade = std::uint32_t(std::lround(255 * 0.928));
  EXPECT_EQ(pixelAt(paintOf(front), 60, 60), 0xFF000000u | shade << 16 | shade << 8 | shade);
  EXPECT_EQ(pixelAt(paintOf(back), 60, 60), pixelAt(paintOf(front), 60, 60));
  // Three points on one line span no area and so have no normal to shade by; nothing may be
  // painted.
  AlephMesh line{{{-40, 0, 0}, {0, 0, 0}, {40, 0, 0}}};
  EXPECT_EQ(pixelAt(paintOf(line), 60, 60), 0u);
  // The flat aleph covers the middle of its diagonal stroke.
  EXPECT_EQ(pixelAt([](const auto& cr) { paintFlatAleph(cr, 120, 120, 0xFF102030); }, 60, 60), 0xFF102030u);
}

// Each case has its own source and counter. The source is declared before the loaders that point
// to it, so it outlives them.
TEST(AlephLoaderTest, OneReadPerProcessAndTheFlatAlephWhilePendingOrFailed) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool mesh;
  };
  GlbFixture indexed;
  indexed.primitiveExtra = R"(,"indices":1)";
  const Case cases[] = {{"the stand-in", standInAlephGlb(), true}, {"a refused asset", indexed.bytes(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reads = 0;
    DiroAlephMeshSource source([&] {
      ++reads;
      return c.bytes;
    });
    testing::TestWindow window;
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    DiroAlephLoader first({48, std::chrono::milliseconds(5000), 0xFF2A3A5A, "Loading", &source, nullptr});
    // Checked before the main loop has run, while the read cannot have been delivered yet.
    EXPECT_FALSE(first.drawsMesh()) << "pending: the flat aleph";
    box.pack_start(first, Gtk::PACK_SHRINK);
    window.show(box);
    ASSERT_TRUE(testing::pumpUntil([&] { return !source.pending(); }, "the mesh was read"));
    // Made after the read is over, so it must take up the source's result, be it a mesh or a
    // failure.
    DiroAlephLoader second({24, std::chrono::milliseconds(5000), 0xFF2A3A5A, "Preparing Scripture", &source, nullptr});
    box.pack_start(second, Gtk::PACK_SHRINK);
    // The window was shown before this one was packed, so it has to be shown by itself.
    second.show();
    testing::pump();
    EXPECT_EQ(reads, 1) << "a second emblem reads nothing";
    EXPECT_EQ(first.drawsMesh(), c.mesh);
    EXPECT_EQ(second.drawsMesh(), c.mesh);
    if (!c.mesh) {
      try {
        // Rethrowing is the way to look inside a stored exception; one of another type would leave
        // the test and fail it.
        std::rethrow_exception(source.failure());
      } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "Invalid bundled Aleph GLB");
      }
    }
    EXPECT_EQ(first.get_accessible()->get_name(), "Loading");
  }
}

}  // namespace
}  // namespace diro::dashboard
