#include "diro_engine/engine_view.h"

#include <dlfcn.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdlib>

#include "diro_engine/application_host.h"
#include "diro_engine/plugin_registrar.h"
#include "diro_engine/relocation_tables.h"

namespace diro::engine {
namespace {
constexpr const char* kViewKey = "diro-engine-view";

// How the application library is opened. Every symbol it and the libraries it brings in (the
// C++ toolkit wrappers) refer to is looked up when it opens. By default each lookup first
// walks the program's whole global scope, the eighty-odd libraries GTK brings, where most of
// these symbols are not, before the library's own dependencies:
// that walk was a quarter of the instructions to the first frame. RTLD_DEEPBIND searches the
// library's own dependencies first. It is left out where the program's allocator or other
// functions are interposed (a preloaded library, or a sanitizer, whose runtime refuses the
// flag), because the library would then bind past the interposer to the original.
int applicationLibraryFlags() {
  int flags = RTLD_NOW | RTLD_LOCAL;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  const char* preload = std::getenv("LD_PRELOAD");
  const bool interposed = (preload && *preload) || access("/etc/ld.so.preload", F_OK) == 0;
  if (!interposed) flags |= RTLD_DEEPBIND;
#endif
  return flags;
}
}  // namespace

class EngineView::Host : public ApplicationHost {
 public:
  explicit Host(EngineView& view) : view_(view) {}
  const std::vector<std::string>& entrypointArguments() const override { return view_.project_.entrypointArguments; }
  MessengerEndpoint messenger() override { return MessengerEndpoint(*view_.messenger_, MessengerSide::application); }
  const std::filesystem::path& assetsPath() const override { return view_.project_.assetsPath; }
  void mountRoot(GtkWidget* root) override { view_.mount(root); }

 private:
  EngineView& view_;
};

EngineView* EngineView::create(EngineProject project) { return new EngineView(std::move(project)); }

EngineView* EngineView::fromWidget(GtkWidget* widget) {
  return widget ? static_cast<EngineView*>(g_object_get_data(G_OBJECT(widget), kViewKey)) : nullptr;
}

EngineView::EngineView(EngineProject project)
    : project_(std::move(project)), messenger_(std::make_unique<BinaryMessenger>()), host_(std::make_unique<Host>(*this)) {
  widget_ = gtk_event_box_new();
  gtk_widget_set_name(widget_, "diro-engine-view");
  // The view itself never takes the focus: GTK moves no focus into the children of a
  // focusable container, so Tab would stop at the view and never reach the application.
  g_weak_ref_init(&lastFocus_, nullptr);
  g_signal_connect(widget_, "hierarchy-changed", G_CALLBACK(+[](GtkWidget* widget, GtkWidget*, gpointer) {
                     if (EngineView* view = fromWidget(widget)) view->followWindow();
                   }),
                   nullptr);
  // The view dies with its widget; the widget's data slot owns it.
  g_object_set_data_full(G_OBJECT(widget_), kViewKey, this, &EngineView::destroyThunk);

  g_signal_connect_after(widget_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                           auto* view = static_cast<EngineView*>(data);
                           // The first frame is the first one drawn with the application's content
                           // (or its start error) in place.
                           if (view->firstFrameSeen_ || !view->mounted_) return FALSE;
                           view->firstFrameSeen_ = true;
                           if (view->firstFrame_) {
                             g_idle_add_full(
                                 G_PRIORITY_HIGH_IDLE,
                                 [](gpointer viewData) -> gboolean {
                                   auto* self = static_cast<EngineView*>(viewData);
                                   if (self->firstFrame_) self->firstFrame_();
                                   return G_SOURCE_REMOVE;
                                 },
                                 view, nullptr);
                           }
                           return FALSE;
                         }),
                         this);

  // The application starts on the loop's next turn, after the caller has registered its
  // plug-ins and channels on this view.
  // The idle holds a reference to the widget, so the view is alive when it runs; it finds
  // the view again through the widget.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer widget) -> gboolean {
        if (EngineView* view = fromWidget(static_cast<GtkWidget*>(widget))) view->startApplication();
        return G_SOURCE_REMOVE;
      },
      g_object_ref(widget_), [](gpointer widget) { g_object_unref(widget); });
}

EngineView::~EngineView() {
  if (window_) {
    g_signal_handler_disconnect(window_, focusHandler_);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  g_weak_ref_clear(&lastFocus_);
  if (css_) g_object_unref(css_);
  // The library stays loaded: the application may have left callbacks with GTK that outlive
  // the view, and unloading their code would turn them into crashes at exit.
  library_ = nullptr;
}

void EngineView::destroyThunk(gpointer data) { delete static_cast<EngineView*>(data); }

void EngineView::followWindow() {
  GtkWidget* top = gtk_widget_get_toplevel(widget_);
  GtkWidget* window = GTK_IS_WINDOW(top) ? top : nullptr;
  if (window == window_) return;
  if (window_) {
    g_signal_handler_disconnect(window_, focusHandler_);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  window_ = window;
  focusHandler_ = 0;
  if (!window_) return;
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  focusHandler_ = g_signal_connect_after(window_, "set-focus", G_CALLBACK(+[](GtkWindow*, GtkWidget* focus, gpointer data) {
                                           static_cast<EngineView*>(data)->focusMoved(focus);
                                         }),
                                         this);
}

void EngineView::focusMoved(GtkWidget* focus) {
  if (focus && gtk_widget_is_ancestor(focus, widget_)) g_weak_ref_set(&lastFocus_, focus);
}

void EngineView::takeFocusBack() {
  GtkWidget* top = gtk_widget_get_toplevel(widget_);
  if (!GTK_IS_WINDOW(top)) return;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
  if (focus && gtk_widget_is_ancestor(focus, widget_)) return;
  auto* last = static_cast<GtkWidget*>(g_weak_ref_get(&lastFocus_));
  if (last && gtk_widget_is_ancestor(last, widget_) && gtk_widget_is_drawable(last) &&
      gtk_widget_is_sensitive(last)) {
    gtk_widget_grab_focus(last);
  } else {
    gtk_window_set_focus(GTK_WINDOW(top), nullptr);
  }
  if (last) g_object_unref(last);
}

void EngineView::onFirstFrame(std::function<void()> callback) { firstFrame_ = std::move(callback); }

void EngineView::setBackgroundColor(const std::string& cssColor) {
  if (!css_) {
    css_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget_), GTK_STYLE_PROVIDER(css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  const std::string css = "#diro-engine-view { background-color: " + cssColor + "; }";
  gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(widget_), TRUE);
}

std::unique_ptr<PluginRegistrar> EngineView::registrarForPlugin(const std::string& name) {
  return std::make_unique<PluginRegistrar>(name, *this);
}

void EngineView::startApplication() {
  // Pango reads the font configuration on a thread of its own once the first font map exists,
  // and the first text measured waits for it. Made now, that reading runs while the
  // application library loads instead of holding back the first layout.
  pango_cairo_font_map_get_default();
  const std::vector<std::uintptr_t> loadedBefore = loadedObjectBases();
  dlerror();
  library_ = dlopen(project_.applicationLibraryPath.c_str(), applicationLibraryFlags());
  if (!library_) {
    const char* why = dlerror();
    showStartError(std::string("The application library could not be loaded: ") + (why ? why : "unknown error"));
    return;
  }
  // The library and everything it brought are bound now: their relocation tables are read.
  releaseRelocationTablesSince(loadedBefore);
  auto entry = reinterpret_cast<DiroApplicationMain>(dlsym(library_, DIRO_APPLICATION_MAIN_SYMBOL));
  if (!entry) {
    showStartError("The application library has no entry point.");
    return;
  }
  entry(host_.get());
}

void EngineView::showStartError(const std::string& reason) {
  startError_ = reason;
  g_warning("DIRO engine: %s", reason.c_str());
  GtkWidget* label = gtk_label_new(reason.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_widget_set_name(label, "diro-engine-start-error");
  mount(label);
}

void EngineView::mount(GtkWidget* root) {
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(widget_))) gtk_container_remove(GTK_CONTAINER(widget_), old);
  gtk_container_add(GTK_CONTAINER(widget_), root);
  gtk_widget_show(root);
  mounted_ = true;
  gtk_widget_queue_draw(widget_);
}

}  // namespace diro::engine
