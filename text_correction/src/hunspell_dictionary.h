#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "word_dictionary.h"

namespace diro::wendril {

// The name under which the Hunspell library is opened at run time.
inline constexpr const char* kHunspellLibraryName = "libhunspell-1.7.so.0";

// A dictionary backed by a Hunspell handle. One handle is not safe for concurrent use, so
// every look-up takes this object's own mutex.
class HunspellDictionary : public WordDictionary {
 public:
  using DestroyFunction = void (*)(void* handle);
  using SpellFunction = int (*)(void* handle, const char* word);

  HunspellDictionary(void* library, void* handle, DestroyFunction destroy, SpellFunction spell);
  ~HunspellDictionary() override;
  HunspellDictionary(const HunspellDictionary&) = delete;
  HunspellDictionary& operator=(const HunspellDictionary&) = delete;

  bool Contains(const std::string& word) const override;

 private:
  void* library_;
  void* handle_;
  DestroyFunction destroy_;
  SpellFunction spell_;
  mutable std::mutex mutex_;
};

// Opens `libraryName` and a Hunspell dictionary from `basePath` + ".aff" / ".dic". Null when
// the library, one of its functions or one of the files is missing, or Hunspell refuses them.
std::unique_ptr<HunspellDictionary> OpenHunspellDictionary(const std::string& basePath,
                                                           const char* libraryName = kHunspellLibraryName);

}  // namespace diro::wendril
