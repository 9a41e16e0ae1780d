#pragma once

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cpu_model.h"
#include "diro_engine/method_channel.h"

namespace diro::model {

inline constexpr const char* kNativeModelDataKey = "diro-native-model";
inline constexpr const char* kNativeModelChannel = "diro/native_model";
inline constexpr double kMinZoom = 0.55;
inline constexpr double kMaxZoom = 2.2;

struct ViewRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 200;
  int32_t height = 240;
};

// The viewer's state, one per window, owned by the window (object data "diro-native-model").
struct NativeModel {
  // Widgets are held through weak pointers: each reads as null once GTK has destroyed it.
  GtkOverlay* overlay = nullptr;
  GtkWidget* engineView = nullptr;
  GtkWidget* area = nullptr;
  std::unique_ptr<engine::MethodChannel> channel;

  ViewRect rect;
  int64_t owner = 0;
  bool visible = false;
  bool spinning = false;
  bool readyReported = false;
  bool renderFailed = false;
  bool dragging = false;
  double lastX = 0;
  double lastY = 0;
  guint spinTimer = 0;
  int64_t spinDeadline = 0;
  double yaw = 0;
  double pitch = 0;
  double zoom = 1.0;

  CpuModel model;

  GLuint program = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  // Core-profile desktop contexts draw nothing without a vertex array object; 0 elsewhere.
  GLuint vertexArray = 0;
  std::vector<GLuint> textures;
  GLint matrixLocation = -1;
  GLint baseColorLocation = -1;

  // The monotonic clock in microseconds (replaceable so that the spin can be tested).
  std::function<int64_t()> monotonicClock = [] { return g_get_monotonic_time(); };
};

// The viewer of a window, or null when none is registered.
NativeModel* native_model_of(GtkWindow* window);

// Channel and session (native_model_session.cpp).
void method_call(NativeModel& state, const engine::MethodCall& call, engine::MethodResult& result);
void close_model(NativeModel& state);
void emit_state(NativeModel& state, const char* word);
void stop_spin(NativeModel& state);
void queue_render(NativeModel& state);
gboolean tick(gpointer state);

// Pointer gestures on the GL area (native_model_gestures.cpp).
gboolean pointer_press(GtkWidget* area, GdkEventButton* event, gpointer state);
gboolean pointer_motion(GtkWidget* area, GdkEventMotion* event, gpointer state);
gboolean pointer_release(GtkWidget* area, GdkEventButton* event, gpointer state);
gboolean pointer_scroll(GtkWidget* area, GdkEventScroll* event, gpointer state);
void reset_view(NativeModel& state);
void drag_by(NativeModel& state, double dx, double dy);

// The renderer (model_renderer.cpp).
void realize(GtkWidget* area, gpointer state);
gboolean render(GtkGLArea* area, GdkGLContext* context, gpointer state);
void unrealize(GtkWidget* area, gpointer state);
void release_gl(NativeModel& state);
void forget_gl(NativeModel& state);
bool drain_gl_errors();
GLuint compile_shader(GLenum type, const char* source);
void fail_render(NativeModel& state, const char* word);
// Deletes the GL objects in the area's own context when it can be made current without error.
void delete_gl_in_area(NativeModel& state);

}  // namespace diro::model
