#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "diro_engine/binary_messenger.h"

namespace diro::engine {

// What the engine hands to the application's entry point: its arguments, its side of the
// messenger, its assets, and the place where it mounts its root widget.
class ApplicationHost {
 public:
  virtual ~ApplicationHost() = default;
  virtual const std::vector<std::string>& entrypointArguments() const = 0;
  virtual MessengerEndpoint messenger() = 0;
  virtual const std::filesystem::path& assetsPath() const = 0;
  // The view takes `root` as its one child (replacing an earlier one) and shows it.
  virtual void mountRoot(GtkWidget* root) = 0;
};

}  // namespace diro::engine

// The symbol the engine resolves in the application library. It runs on the main loop once
// the view exists; the host outlives every call the application makes through it.
extern "C" {
using DiroApplicationMain = void (*)(diro::engine::ApplicationHost* host);
#define DIRO_APPLICATION_MAIN_SYMBOL "diro_application_main"
}
