#pragma once

// A native library opened at run time. Once loaded it stays loaded for the rest of the
// process (its process-wide state, such as the kernel's observation service, lives on), even
// after this handle is closed.

#include <filesystem>
#include <memory>
#include <string>

namespace diro::devices::detail {

class NativeLibrary {
 public:
  // Throws NativeLibraryError when the library cannot be opened.
  explicit NativeLibrary(const std::filesystem::path& path);
  ~NativeLibrary();
  NativeLibrary(const NativeLibrary&) = delete;
  NativeLibrary& operator=(const NativeLibrary&) = delete;

  // The address of the exported symbol; throws NativeLibraryError when it is missing.
  void* symbol(const char* name) const;

  template <class Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

 private:
  void* handle_;
  std::string path_;
};

}  // namespace diro::devices::detail
