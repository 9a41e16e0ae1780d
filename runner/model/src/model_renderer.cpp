/*
 * Puts a loaded model on the GPU and draws it inside a GtkGLArea. Realizing the area uploads
 * shaders, buffers and textures into its context, each render call draws the draw ranges with the
 * current pose, and unrealizing gives the objects back. All of them work on one shared
 * NativeModel, whose GL names are valid only in the area's context, so that context must be
 * current before anything is created or deleted. Failures in these handlers pass through one
 * function that reports only the first.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "gl_capabilities.h"
#include "native_model.h"
#include "png_texture.h"
#include "shader_sources.h"
#include "view_matrix.h"

namespace diro::model {
namespace {

// Fixed slots shared by link_program, which ties the shader names to them, and bind_vertex_layout,
// which therefore needs no lookup.
constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kColor = 3;

NativeModel& model_of(gpointer data) { return *static_cast<NativeModel*>(data); }

// GL strings and logs come from the driver; only printable ASCII reaches the log.
void printable(char* text) {
  for (char* c = text; *c; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) > 0x7E) *c = '?';
  }
}

void copy_gl_string(GLenum name, char (&out)[129]) {
  const auto* value = reinterpret_cast<const char*>(glGetString(name));
  // glGetString may return null; longer strings are cut to 128 characters plus the terminator.
  g_strlcpy(out, value ? value : "unknown", sizeof out);
  printable(out);
}

bool make_area_current(GtkWidget* area) {
  gtk_gl_area_make_current(GTK_GL_AREA(area));
  // Making the context current returns no result, so success is judged by the area having a
  // context and no error.
  return gtk_gl_area_get_error(GTK_GL_AREA(area)) == nullptr && gtk_gl_area_get_context(GTK_GL_AREA(area)) != nullptr;
}

void bind_vertex_layout(NativeModel& state) {
  // Bound first, because the index buffer and attribute settings below are recorded in the bound
  // vertex array. Where none was created, they apply to the context itself.
  if (state.vertexArray) glBindVertexArray(state.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
  const GLsizei stride = sizeof(Vertex);
  const struct { GLuint location; GLint size; std::size_t offset; } attributes[] = {
      {kPosition, 3, offsetof(Vertex, position)},
      {kNormal, 3, offsetof(Vertex, normal)},
      {kUv, 2, offsetof(Vertex, uv)},
      {kColor, 4, offsetof(Vertex, color)},
  };
  for (const auto& attribute : attributes) {
    glEnableVertexAttribArray(attribute.location);
    // With a vertex buffer bound, the last argument is a byte offset into it: 0, 12, 24 and 32
    // within the 48-byte vertex.
    glVertexAttribPointer(attribute.location, attribute.size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(attribute.offset));
  }
}

GLuint link_program(GLuint vertex, GLuint fragment) {
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Attribute slots only take effect at the next link, so these calls must precede glLinkProgram.
  glBindAttribLocation(program, kPosition, "aPosition");
  glBindAttribLocation(program, kNormal, "aNormal");
  glBindAttribLocation(program, kUv, "aUv");
  glBindAttribLocation(program, kColor, "aColor");
  glLinkProgram(program);
  // The function consumes both shaders whether or not linking works; while attached, they are only
  // marked and go away with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return program;
  char log[1024] = {0};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  printable(log);
  g_message("DIRO_NATIVE_MODEL link %.1023s", log);
  glDeleteProgram(program);
  return 0;
}

// Uploads one image as a texture; false (with nothing left behind) when it cannot be.
bool upload_texture(NativeModel& state, const std::vector<uint8_t>& png) {
  std::optional<TextureImage> image = decode_png_texture(png);
  if (!image) return false;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // No mipmaps are uploaded, and the default minifying filter would need them for the texture to
  // be usable.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are taken as tightly packed: an RGB row of 5 pixels is 15 bytes, where the default
  // alignment of 4 would step 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum format = image->channels == 4 ? GL_RGBA : GL_RGB;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image->width, image->height, 0, format, GL_UNSIGNED_BYTE,
               image->pixels.data());
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    return false;
  }
  // Recorded in image order, so the position here is the image number that the draw ranges hold.
  state.textures.push_back(texture);
  return true;
}

// Steps 3 onward of an upload, in the current context; returns the failure word or null.
const char* upload(NativeModel& state, GtkGLArea* area) {
  // Frees what an earlier upload left, since the names are about to be overwritten.
  release_gl(state);
  GdkGLContext* context = gtk_gl_area_get_context(area);
  const bool es = gdk_gl_context_get_use_es(context);
  int major = 0, minor = 0;
  gdk_gl_context_get_version(context, &major, &minor);
  const bool uintIndices = uint_indices_available(es, major, epoxy_has_gl_extension("GL_OES_element_index_uint"));
  char version[129], renderer[129];
  copy_gl_string(GL_VERSION, version);
  copy_gl_string(GL_RENDERER, renderer);
  g_message("DIRO_NATIVE_MODEL context=%s version=%.128s renderer=%.128s uint-indices=%s", es ? "ES" : "desktop",
            version, renderer, uintIndices ? "yes" : "no");
  if (!uintIndices) return "error:index-capability";
  // Clears older errors so that the checks below report only what this upload caused.
  if (!drain_gl_errors()) return "error:gpu";

  const GLuint vertex = compile_shader(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = compile_shader(GL_FRAGMENT_SHADER, kFragmentShader);
  // Both shaders are compiled before the test, so both logs appear if both fail, and one that did
  // compile is deleted.
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return "error:shader";
  }
  state.program = link_program(vertex, fragment);
  if (!state.program) return "error:link";
  state.matrixLocation = glGetUniformLocation(state.program, "uMatrix");
  state.baseColorLocation = glGetUniformLocation(state.program, "uBaseColor");

  // A desktop core context cannot draw without a vertex array object, while ES and legacy contexts
  // can, so there the name stays 0.
  if (!es && !gdk_gl_context_is_legacy(context)) glGenVertexArrays(1, &state.vertexArray);
  glGenBuffers(1, &state.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(state.model.vertices.size() * sizeof(Vertex)),
               state.model.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &state.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(state.model.indices.size() * sizeof(uint32_t)),
               state.model.indices.data(), GL_STATIC_DRAW);
  if (glGetError() != GL_NO_ERROR) return "error:gpu";

  for (const std::vector<uint8_t>& png : state.model.images) {
    if (!upload_texture(state, png)) return "error:texture";
  }

  // Set once per upload; render relies on this state remaining in the context.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  if (glGetError() != GL_NO_ERROR) return "error:gpu";
  return nullptr;
}

}  // namespace

bool drain_gl_errors() {
  // Bounded because glGetError can keep returning an error, for example when the context is
  // unusable; false means the queue did not empty within 32 reads.
  for (int read = 0; read < 32; ++read) {
    if (glGetError() == GL_NO_ERROR) return true;
  }
  return false;
}

GLuint compile_shader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) return shader;
  char log[1024] = {0};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  printable(log);
  g_message("DIRO_NATIVE_MODEL shader-%s %.1023s", type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
  glDeleteShader(shader);
  return 0;
}

// Makes no GL calls, so it also works when the context is gone. Location -1 is the value GL
// ignores when a uniform is set.
void forget_gl(NativeModel& state) {
  state.program = 0;
  state.vertexBuffer = 0;
  state.indexBuffer = 0;
  state.vertexArray = 0;
  state.textures.clear();
  state.matrixLocation = -1;
  state.baseColorLocation = -1;
}

// Needs the owning context to be current. The names are cleared afterwards, so a second call
// deletes nothing.
void release_gl(NativeModel& state) {
  if (state.vertexBuffer) glDeleteBuffers(1, &state.vertexBuffer);
  if (state.indexBuffer) glDeleteBuffers(1, &state.indexBuffer);
  if (state.vertexArray) glDeleteVertexArrays(1, &state.vertexArray);
  if (!state.textures.empty()) glDeleteTextures(static_cast<GLsizei>(state.textures.size()), state.textures.data());
  if (state.program) glDeleteProgram(state.program);
  forget_gl(state);
}

void delete_gl_in_area(NativeModel& state) {
  // The widget must be realized before its context can be made current; otherwise the names are
  // left as they are.
  if (state.area && gtk_widget_get_realized(state.area) && make_area_current(state.area)) release_gl(state);
}

void fail_render(NativeModel& state, const char* word) {
  // Only the first failure is reported, and render draws nothing while the flag is set.
  if (state.renderFailed) return;
  state.renderFailed = true;
  stop_spin(state);
  emit_state(state, word);
}

void realize(GtkWidget* area, gpointer data) {
  NativeModel& state = model_of(data);
  if (!make_area_current(area)) {
    fail_render(state, "error:gpu");
    return;
  }
  // With no owner, or after a failure, the area is realized without uploading and nothing is
  // reported.
  if (state.owner == 0 || state.renderFailed) return;
  const char* failure = nullptr;
  try {
    failure = upload(state, GTK_GL_AREA(area));
  } catch (const std::bad_alloc&) {
    // The exception must not travel through GTK's C code, which called this handler.
    failure = "error:gpu";
  }
  if (failure) {
    // The capability check comes before anything is created; every later failure leaves
    // objects behind that are released here.
    release_gl(state);
    fail_render(state, failure);
    return;
  }
  state.readyReported = false;
}

gboolean render(GtkGLArea* area, GdkGLContext*, gpointer data) {
  NativeModel& state = model_of(data);
  if (!state.visible || !state.program || state.renderFailed) return TRUE;
  bool good = drain_gl_errors();
  if (good) {
    GtkWidget* widget = GTK_WIDGET(area);
    const int scale = gtk_widget_get_scale_factor(widget);
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    // The allocation is in logical units and the framebuffer in device pixels: 300 x 200 at scale
    // 2 needs a 600 x 400 viewport. The pose below gets the logical size.
    glViewport(0, 0, width * scale, height * scale);
    glClearColor(9 / 255.0f, 13 / 255.0f, 26 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(state.program);
    bind_vertex_layout(state);

    ViewPose pose;
    pose.width = width;
    pose.height = height;
    pose.yaw = state.yaw;
    pose.pitch = state.pitch;
    pose.zoom = state.zoom;
    std::copy(std::begin(state.model.centre), std::end(state.model.centre), pose.centre);
    pose.radius = state.model.radius;
    const std::array<float, 16> matrix = view_matrix(pose);
    glUniformMatrix4fv(state.matrixLocation, 1, GL_FALSE, matrix.data());

    for (const DrawRange& range : state.model.drawRanges) {
      if (range.texture < state.textures.size()) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, state.textures[range.texture]);
      }
      glUniform4fv(state.baseColorLocation, 1, range.color);
      // The last argument is a byte offset into the index buffer, so a range starting at index 300
      // begins at byte 1200.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(range.first * sizeof(uint32_t)));
    }
    // One check covers the whole frame, since GL keeps an error until it is read.
    good = glGetError() == GL_NO_ERROR;
  }
  // "ready" is sent for the first good frame after an upload, not for every frame.
  if (good && !state.readyReported) {
    state.readyReported = true;
    emit_state(state, "ready");
  } else if (!good) {
    fail_render(state, "error:render");
  }
  return TRUE;
}

void unrealize(GtkWidget* area, gpointer data) {
  NativeModel& state = model_of(data);
  if (make_area_current(area)) release_gl(state);
  // Needed when the context could not be made current: the names must not survive into the next
  // context, where they could denote other objects.
  forget_gl(state);
  state.readyReported = false;
}

}  // namespace diro::model
