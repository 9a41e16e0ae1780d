/*
 * Locates the dictionary files relative to the running executable and keeps one dictionary for the
 * whole process. The path goes from the /proc link to the program's directory, then to the
 * Hunspell files, whose reader is wrapped in a cache.
 */
#include "bundled_dictionary.h"

#include <unistd.h>

#include "hunspell_dictionary.h"
#include "word_dictionary.h"

namespace diro::wendril {
namespace {

// The UI engine's asset bundle directory under data/ (the engine's own convention).
constexpr const char* kAssetBundleName = "diro_assets";
constexpr std::size_t kLinkBufferSize = 4096;

std::unique_ptr<WordDictionary> LoadBundled() {
  char buffer[kLinkBufferSize];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminating zero and cuts a long path silently, so a completely filled buffer
  // is treated as cut off. An error (-1) also ends here.
  if (length < 1 || length > static_cast<ssize_t>(kLinkBufferSize - 1)) return nullptr;
  const std::string executable(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return nullptr;
  return LoadEnglishDictionary(executable.substr(0, slash));
}

}  // namespace

std::string EnglishDictionaryBasePath(const std::string& executableDirectory) {
  return executableDirectory + "/data/" + kAssetBundleName + "/assets/wendril/en_US";
}

std::unique_ptr<WordDictionary> LoadEnglishDictionary(const std::string& executableDirectory) {
  std::unique_ptr<HunspellDictionary> hunspell =
      OpenHunspellDictionary(EnglishDictionaryBasePath(executableDirectory));
  if (!hunspell) return nullptr;
  return std::make_unique<CachedWordDictionary>(std::move(hunspell));
}

const WordDictionary* BundledEnglishDictionary() {
  // The static is initialized once even with concurrent first callers, and it keeps ownership.
  static const std::unique_ptr<WordDictionary> dictionary = LoadBundled();
  return dictionary.get();
}

}  // namespace diro::wendril
