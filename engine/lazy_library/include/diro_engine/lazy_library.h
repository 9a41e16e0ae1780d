#pragma once

#include <mutex>
#include <string>

namespace diro::engine {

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
  // The symbol's address. Its absence is a fault of the installation the program cannot go on
  // from (a function it calls has nowhere to jump), so it ends the program with the loader's
  // reason instead.
  void* require(const char* name);

 private:
  std::string name_;
  std::once_flag opened_;
  void* handle_ = nullptr;
  std::string error_;
};

// The one LazyLibrary of the shared library that `Library` (a constant array of static storage)
// names: every entry and check of that library shares it.
template <const char* Library>
LazyLibrary& lazyLibrary() {
  static LazyLibrary library(Library);
  return library;
}

}  // namespace diro::engine

// Defines the C function `name` with the declaration its library's header gave it (a different
// one would not compile) and forwards every call to the real function, which the first call
// finds in the library that `library` names (see LazyLibrary::require: a missing function ends
// the program instead of jumping to nowhere).
#define DIRO_LAZY_ENTRY(library, result, name, parameters, arguments)                                                \
  extern "C" result name parameters {                                                                                \
    static const auto real = reinterpret_cast<decltype(&name)>(diro::engine::lazyLibrary<library>().require(#name)); \
    return real arguments;                                                                                           \
  }
