#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include <diro/testing/glb_builder.h>
#include "model_window.h"

namespace diro::model {
namespace {

using testing::ModelWindow;
using testing::TempDir;

struct Rgb {
  int r, g, b;
};

Rgb pixel(GdkPixbuf* pixbuf, int x, int y) {
  const guint8* p = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                    x * gdk_pixbuf_get_n_channels(pixbuf);
  return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

const Rgb kBackground = {9, 13, 26};

class NativeModelRender : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const testing::GlbDocument& document) {
    std::filesystem::path path = dir_ / name;
    testing::write_file(path, testing::glb_file(document));
    return path;
  }
  TempDir dir_;
};

TEST_F(NativeModelRender, OpenedCubeReportsReadyAndIsDrawnOverTheBackground) {
  ModelWindow window;
  const auto cube = write("cube.glb", testing::textured_cube(testing::solid_png(8, 8, 220, 40, 30)));
  ASSERT_TRUE(window.open(7, cube, 100, 50, 400, 300).ok());
  ASSERT_TRUE(window.waitForEvent("7:ready"));
  EXPECT_EQ(window.events(), std::vector<std::string>{"7:ready"});

  EXPECT_EQ(window.placement(), (std::array<int, 4>{100, 50, 400, 300}));

  window.settle();
  GdkPixbuf* shot = window.capture(100, 50, 400, 300);
  ASSERT_NE(shot, nullptr);
  // The cube faces the viewer with its textured +z side, lit by the fixed light.
  const Rgb centre = pixel(shot, 200, 150);
  EXPECT_GT(centre.r, 120) << describe(centre);
  EXPECT_LT(centre.g, 80) << describe(centre);
  // At zoom 1 the bounding sphere spans 95% of the height, so the corners stay background.
  EXPECT_TRUE(near(pixel(shot, 3, 3), kBackground)) << describe(pixel(shot, 3, 3));
  EXPECT_TRUE(near(pixel(shot, 396, 296), kBackground)) << describe(pixel(shot, 396, 296));
  g_object_unref(shot);

  // Closing hides the surface and gives the application's view back.
  ASSERT_TRUE(window.call("close", engine::EncodableMap{{"owner", 7}}).ok());
  EXPECT_FALSE(gtk_widget_get_visible(window.state().area));
  EXPECT_EQ(window.state().program, 0u);
}

TEST_F(NativeModelRender, NearerSurfaceHidesTheOneBehindIt) {
  testing::GlbDocument squares;
  testing::add_square(squares, 0.0f, 1.0f, 200, 20, 20);  // large, far, red
  testing::add_square(squares, 0.5f, 0.4f, 20, 200, 20);  // small, near, green, drawn second
  // Draw the near square first so that only the depth test can put it in front.
  std::swap(squares.json["meshes"][0], squares.json["meshes"][1]);
  ModelWindow window;
  ASSERT_TRUE(window.open(1, write("squares.glb", squares)).ok());
  ASSERT_TRUE(window.waitForEvent("1:ready"));
  window.settle();
  GdkPixbuf* shot = window.capture(100, 50, 400, 300);
  ASSERT_NE(shot, nullptr);
  const Rgb centre = pixel(shot, 200, 150);
  EXPECT_GT(centre.g, 120) << describe(centre);
  EXPECT_LT(centre.r, 80) << describe(centre);
  const Rgb rim = pixel(shot, 200, 150 - 60);  // outside the near square, inside the far one
  EXPECT_GT(rim.r, 120) << describe(rim);
  g_object_unref(shot);
}

// A real PNG whose header was edited to claim another size (its checksum no longer fits).
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = testing::solid_png(4, 4, 220, 40, 30);
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  return png;
}

TEST_F(NativeModelRender, UndecodableTextureIsReportedOnceAndNothingIsDrawnUntilTheNextOpen) {
  std::vector<uint8_t> garbage = testing::png_header(8, 8);
  garbage.insert(garbage.end(), 40, 0x5A);
  const struct {
    const char* name;
    std::vector<uint8_t> png;
  } cases[] = {{"garbage after the header", garbage}, {"4 x 4 image with a 64 x 64 header", png_claiming(64, 64)}};
  const auto good = write("good.glb", testing::textured_cube());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelWindow window;
    ASSERT_TRUE(window.open(3, write("broken.glb", testing::textured_cube(c.png))).ok());
    ASSERT_TRUE(window.waitForEvent("3:error:texture"));
    window.settle();
    // Gestures still answer, but nothing more is drawn or reported.
    ASSERT_TRUE(window.call("drag", engine::EncodableMap{{"owner", 3}, {"dx", 5}, {"dy", 5}}).ok());
    ASSERT_TRUE(window.call("zoom", engine::EncodableMap{{"owner", 3}, {"scale", 1.5}}).ok());
    window.settle();
    EXPECT_EQ(window.events(), std::vector<std::string>{"3:error:texture"});
    EXPECT_EQ(window.state().program, 0u);
    EXPECT_TRUE(window.state().textures.empty());
    // The next open starts afresh.
    ASSERT_TRUE(window.open(3, good).ok());
    ASSERT_TRUE(window.waitForEvent("3:ready"));
  }
}

TEST_F(NativeModelRender, AfterARenderFailureNothingIsDrawnOrReportedUntilTheNextOpen) {
  ModelWindow window;
  const auto cube = write("cube.glb", testing::textured_cube(testing::solid_png(8, 8, 220, 40, 30)));
  ASSERT_TRUE(window.open(1, cube, 100, 50, 400, 300).ok());
  ASSERT_TRUE(window.waitForEvent("1:ready"));
  ASSERT_TRUE(window.call("spin", engine::EncodableMap{{"owner", 1}, {"enabled", true}}).ok());
  NativeModel& state = window.state();
  // A location the program does not have: setting it makes the next frame end in a GL error.
  const GLint baseColor = state.baseColorLocation;
  state.baseColorLocation = 4242;
  ASSERT_TRUE(window.waitForEvent("1:error:render"));
  EXPECT_EQ(state.spinTimer, 0u) << "a failure stops the spin";
  EXPECT_FALSE(state.spinning);
  window.settle();

  // With a sound location again, a drawn frame would show the cube at half its size; the
  // surface keeps the last frame instead, where 60 pixels above the centre is still the cube.
  state.baseColorLocation = baseColor;
  ASSERT_TRUE(window.call("zoom", engine::EncodableMap{{"owner", 1}, {"scale", 0.5}}).ok());
  ASSERT_TRUE(window.call("drag", engine::EncodableMap{{"owner", 1}, {"dx", 0}, {"dy", 0}}).ok());
  window.settle();
  GdkPixbuf* shot = window.capture(100, 50, 400, 300);
  ASSERT_NE(shot, nullptr);
  const Rgb above = pixel(shot, 200, 150 - 60);
  EXPECT_GT(above.r, 120) << describe(above);
  g_object_unref(shot);
  EXPECT_EQ(window.events(), (std::vector<std::string>{"1:ready", "1:error:render"}));

  ASSERT_TRUE(window.open(1, cube, 100, 50, 400, 300).ok());
  EXPECT_TRUE(testing::pump_until([&] { return window.events().size() == 3; }));
  EXPECT_EQ(window.events(), (std::vector<std::string>{"1:ready", "1:error:render", "1:ready"}));
}

TEST_F(NativeModelRender, VertexAndBaseColoursMultiplyTheTextureAndTheirAlphaIsIgnored) {
  testing::GlbDocument cube = testing::textured_cube(testing::solid_png(8, 8, 200, 200, 200));
  std::vector<float> colours;
  for (int i = 0; i < 24; ++i) colours.insert(colours.end(), {1.0f, 0.5f, 1.0f, 0.0f});
  cube.json["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = cube.addFloats(colours, "VEC4");
  cube.json["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {1, 1, 0.5, 0};
  ModelWindow window;
  ASSERT_TRUE(window.open(1, write("coloured.glb", cube), 100, 50, 400, 300).ok());
  ASSERT_TRUE(window.waitForEvent("1:ready"));
  window.settle();
  GdkPixbuf* shot = window.capture(100, 50, 400, 300);
  ASSERT_NE(shot, nullptr);
  // The +z face: light 0.42 + 0.78 x (0.75 / |(0.35, 0.55, 0.75)|) = 1.0087 on 200 grey,
  // green halved by the vertex colour and blue by the base colour; alpha 0 shows no background.
  const Rgb centre = pixel(shot, 200, 150);
  EXPECT_TRUE(near(centre, {202, 101, 101}, 4)) << describe(centre);
  g_object_unref(shot);
}

TEST_F(NativeModelRender, SecondOpenOnARealizedAreaUploadsAndReportsReadyAgain) {
  ModelWindow window;
  const auto cube = write("cube.glb", testing::textured_cube());
  ASSERT_TRUE(window.open(1, cube).ok());
  ASSERT_TRUE(window.waitForEvent("1:ready"));
  ASSERT_TRUE(gtk_widget_get_realized(window.state().area));
  ASSERT_TRUE(window.call("visibility", engine::EncodableMap{{"owner", 1}, {"visible", false}}).ok());
  ASSERT_TRUE(window.open(2, cube, 0, 0, 300, 300).ok());
  EXPECT_NE(window.state().program, 0u) << "the model is uploaded by the open itself";
  ASSERT_TRUE(window.waitForEvent("2:ready"));
  EXPECT_EQ(window.events(), (std::vector<std::string>{"1:ready", "2:ready"}));
}

TEST_F(NativeModelRender, ResizeMovesTheSurfaceToTheNewRectangle) {
  ModelWindow window;
  ASSERT_TRUE(window.open(1, write("cube.glb", testing::textured_cube())).ok());
  ASSERT_TRUE(window.waitForEvent("1:ready"));
  ASSERT_TRUE(window.call("resize", engine::EncodableMap{{"owner", 1}, {"x", 10.4}, {"y", 20.5}, {"width", 250},
                                                         {"height", 260.0}})
                  .ok());
  // Halves round away from zero.
  const std::array<int, 4> expected = {10, 21, 250, 260};
  EXPECT_TRUE(testing::pump_until([&] { return window.placement() == expected; }));
  EXPECT_EQ(window.placement(), expected);
}

}  // namespace
}  // namespace diro::model

namespace diro::model {
namespace {

TEST(NativeModelLifecycle, WindowClosedWhileSpinningLeavesNoTimerBehind) {
  TempDir dir;
  testing::write_file(dir / "cube.glb", testing::glb_file(testing::textured_cube()));
  auto window = std::make_unique<ModelWindow>();
  ASSERT_TRUE(window->open(1, dir / "cube.glb").ok());
  ASSERT_TRUE(window->call("spin", engine::EncodableMap{{"owner", 1}, {"enabled", true}}).ok());
  ASSERT_NE(window->state().spinTimer, 0u);
  window.reset();
  // A tick on the released state would be caught by the address sanitizer.
  const gint64 until = g_get_monotonic_time() + 150'000;
  while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
}

TEST(NativeModelLifecycle, EngineViewGoneBeforeTheWindowSilencesTheChannel) {
  TempDir dir;
  testing::write_file(dir / "cube.glb", testing::glb_file(testing::textured_cube()));
  ModelWindow window;
  ASSERT_TRUE(window.open(1, dir / "cube.glb").ok());
  gtk_widget_destroy(window.engineViewWidget());
  EXPECT_EQ(window.state().channel, nullptr);
  window.settle();  // the first frame would report "ready" on a channel that no longer exists
  EXPECT_TRUE(window.events().empty());
}

TEST(NativeModelShaders, FailedCompileIsLoggedAndLeavesNoShader) {
  TempDir dir;
  testing::write_file(dir / "cube.glb", testing::glb_file(testing::textured_cube()));
  ModelWindow window;
  ASSERT_TRUE(window.open(1, dir / "cube.glb").ok());
  ASSERT_TRUE(window.waitForEvent("1:ready"));
  gtk_gl_area_make_current(GTK_GL_AREA(window.state().area));
  EXPECT_EQ(compile_shader(GL_FRAGMENT_SHADER, "void main() { this is not \x01 GLSL }"), 0u);
  const GLuint good = compile_shader(GL_VERTEX_SHADER, "void main() { gl_Position = vec4(0.0); }");
  EXPECT_NE(good, 0u);
  glDeleteShader(good);
  EXPECT_TRUE(drain_gl_errors());
}

}  // namespace
}  // namespace diro::model
