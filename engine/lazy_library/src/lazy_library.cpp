#include <diro_engine/lazy_library.h>

#include <dlfcn.h>
#include <glib.h>

#include <utility>

namespace diro::engine {

LazyLibrary::LazyLibrary(std::string name) : name_(std::move(name)) {}

// The library stays open: objects it created (GObject types, widgets, callbacks queued on the
// main loop) may outlive this holder.
LazyLibrary::~LazyLibrary() = default;

bool LazyLibrary::load() {
  std::call_once(opened_, [this] {
    dlerror();
    handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      error_ = why ? why : name_ + " could not be opened";
    }
  });
  return handle_ != nullptr;
}

const std::string& LazyLibrary::error() {
  load();
  return error_;
}

void* LazyLibrary::symbol(const char* name) { return load() ? dlsym(handle_, name) : nullptr; }

void* LazyLibrary::require(const char* name) {
  if (void* address = symbol(name)) return address;
  const std::string why = error().empty() ? "no such symbol" : error();
  g_error("DIRO library %s has no %s: %s", name_.c_str(), name, why.c_str());  // aborts
}

}  // namespace diro::engine
