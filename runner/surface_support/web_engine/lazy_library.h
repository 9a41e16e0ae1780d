#pragma once

#include <mutex>
#include <string>

namespace diro::runner {

// A shared library opened the first time it is needed instead of when the program starts.
// The first `load` opens it (every symbol bound at once); later calls give the same answer
// without trying again, so a library that is missing stays missing for the whole run.
class LazyLibrary {
 public:
  explicit LazyLibrary(std::string name);
  ~LazyLibrary();
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // True when the library is open; otherwise `error()` says why.
  bool load();
  const std::string& error();
  // The symbol's address, or nullptr when the library is not open or has no such symbol.
  void* symbol(const char* name);

 private:
  std::string name_;
  std::once_flag opened_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace diro::runner
