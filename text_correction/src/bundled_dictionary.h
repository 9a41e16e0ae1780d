#pragma once

#include <memory>
#include <string>

namespace diro::wendril {

class WordDictionary;

// Where the English dictionary lies below the program's directory, without the extension.
std::string EnglishDictionaryBasePath(const std::string& executableDirectory);

// A cached Hunspell English dictionary from the asset bundle beside `executableDirectory`,
// or null when it cannot be opened.
std::unique_ptr<WordDictionary> LoadEnglishDictionary(const std::string& executableDirectory);

// The process-wide dictionary, built on the first call from the running program's asset
// bundle; null (then and on every later call) when it could not be built.
const WordDictionary* BundledEnglishDictionary();

}  // namespace diro::wendril
