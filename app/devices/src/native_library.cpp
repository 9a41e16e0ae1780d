/*
 * Wraps the dlopen family so that a failed load or lookup becomes a NativeLibraryError.
 */
#include "native_library.h"

#include <diro/devices/native_library_error.h>

#include <dlfcn.h>

namespace diro::devices::detail {
namespace {

std::string lastLoaderError() {
  const char* message = dlerror();
  return message ? message : "unknown loader error";
}

}  // namespace

NativeLibrary::NativeLibrary(const std::filesystem::path& path) : path_(path.string()) {
  // Clears an older error, so the text reported below belongs to this dlopen.
  dlerror();
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    throw NativeLibraryError("Could not open " + path_ + ": " + lastLoaderError());
  }
}

// Not run when the constructor throws, so handle_ is not null here.
NativeLibrary::~NativeLibrary() { dlclose(handle_); }

void* NativeLibrary::symbol(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) {
    throw NativeLibraryError(std::string("The library ") + path_ + " does not export " + name +
                             ".");
  }
  return address;
}

}  // namespace diro::devices::detail
