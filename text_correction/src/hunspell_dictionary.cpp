/*
 * Loads the Hunspell library at run time and wraps one of its handles as a word dictionary. The
 * open function gathers library, functions and handle, and gives back an object only when all of
 * them are there. From then on that object owns library and handle and releases both in its
 * destructor.
 */
#include "hunspell_dictionary.h"

#include <dlfcn.h>
#include <unistd.h>

namespace diro::wendril {
namespace {

// Hunspell's C interface, declared here so that nothing links against the library: it is
// optional at run time.
using CreateFunction = void* (*)(const char* affixPath, const char* dictionaryPath);

}  // namespace

HunspellDictionary::HunspellDictionary(void* library, void* handle, DestroyFunction destroy,
                                       SpellFunction spell)
    : library_(library), handle_(handle), destroy_(destroy), spell_(spell) {}

HunspellDictionary::~HunspellDictionary() {
  // The order matters: destroy_ is code inside the library, so it must run before dlclose can
  // unmap it.
  if (handle_ != nullptr && destroy_ != nullptr) destroy_(handle_);
  if (library_ != nullptr) dlclose(library_);
}

bool HunspellDictionary::Contains(const std::string& word) const {
  std::lock_guard<std::mutex> guard(mutex_);
  if (handle_ == nullptr) return false;
  return spell_(handle_, word.c_str()) != 0;
}

std::unique_ptr<HunspellDictionary> OpenHunspellDictionary(const std::string& basePath,
                                                           const char* libraryName) {
  void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto create = reinterpret_cast<CreateFunction>(dlsym(library, "Hunspell_create"));
  auto destroy = reinterpret_cast<HunspellDictionary::DestroyFunction>(dlsym(library, "Hunspell_destroy"));
  auto spell = reinterpret_cast<HunspellDictionary::SpellFunction>(dlsym(library, "Hunspell_spell"));
  const std::string affixPath = basePath + ".aff";
  const std::string dictionaryPath = basePath + ".dic";
  void* handle = nullptr;
  // The checks come before the call, so Hunspell is not asked to load files that cannot be read.
  if (create != nullptr && destroy != nullptr && spell != nullptr &&
      access(affixPath.c_str(), R_OK) == 0 && access(dictionaryPath.c_str(), R_OK) == 0) {
    handle = create(affixPath.c_str(), dictionaryPath.c_str());
  }
  if (handle == nullptr) {
    dlclose(library);
    return nullptr;
  }
  // Until the object exists nothing else owns the handle and the library, so a failed allocation
  // must release both here before the exception goes on.
  try {
    return std::make_unique<HunspellDictionary>(library, handle, destroy, spell);
  } catch (...) {
    destroy(handle);
    dlclose(library);
    throw;
  }
}

}  // namespace diro::wendril
