#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "diro_engine/binary_messenger.h"
#include "diro_engine/engine_project.h"

namespace diro::engine {

class PluginRegistrar;

// The GTK widget in which the application mounts its root. It owns the messenger and the
// loaded application library; the application's entry point runs on the main loop after
// construction, once the caller has had the chance to register plug-ins and channels.
// The view lives exactly as long as its widget: destroying the widget destroys the view.
class EngineView {
 public:
  // Creates the view and its widget (floating reference, like any new GTK widget).
  static EngineView* create(EngineProject project);
  static EngineView* fromWidget(GtkWidget* widget);

  GtkWidget* widget() const { return widget_; }
  BinaryMessenger& messenger() { return *messenger_; }
  MessengerEndpoint nativeMessenger() { return MessengerEndpoint(*messenger_, MessengerSide::native); }
  const EngineProject& project() const { return project_; }

  // Called once, after the first frame with the application's content has been drawn.
  void onFirstFrame(std::function<void()> callback);
  void setBackgroundColor(const std::string& cssColor);

  // A registrar for the named plug-in; the caller releases it after registration.
  std::unique_ptr<PluginRegistrar> registrarForPlugin(const std::string& name);

  // Gives the keyboard focus back to the application after a native surface over the view
  // held it: to the application's widget that had it last, while that widget is still shown
  // in the view, else to none (the window keeps its key handlers, and Tab starts again at the
  // first control). Nothing changes while the focus already is in the application.
  void takeFocusBack();

  // Why the application could not start, empty while none; the view then shows the reason.
  const std::string& startError() const { return startError_; }

 private:
  explicit EngineView(EngineProject project);
  ~EngineView();
  void startApplication();
  void mount(GtkWidget* root);
  void showStartError(const std::string& reason);
  void followWindow();
  void focusMoved(GtkWidget* focus);
  static void destroyThunk(gpointer data);

  class Host;
  EngineProject project_;
  GtkWidget* widget_ = nullptr;
  std::unique_ptr<BinaryMessenger> messenger_;
  std::unique_ptr<Host> host_;
  void* library_ = nullptr;
  std::function<void()> firstFrame_;
  bool firstFrameSeen_ = false;
  bool mounted_ = false;
  std::string startError_;
  GtkCssProvider* css_ = nullptr;
  // The window the view is in, whose focus changes it follows, and the application's widget
  // that had the focus last.
  GtkWidget* window_ = nullptr;
  gulong focusHandler_ = 0;
  GWeakRef lastFocus_;
};

}  // namespace diro::engine
