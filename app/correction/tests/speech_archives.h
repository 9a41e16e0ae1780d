#pragma once

// Zip archives of speech models, written with libzip for the model cache tests.

#include <diro/correction/dictavox.h>

#include <string>
#include <vector>

namespace diro::correction::testing {

inline const std::string kModelName = DiroSpeechModelRequest::kModelName;

struct ArchiveEntry {
  std::string name;
  std::string content;
  enum class Kind { file, directory, symbolicLink } kind = Kind::file;
  bool stored = false;  // not compressed, so a test can find and change its bytes
};

// The bytes of a zip holding `entries` in order.
std::string zipOf(const std::vector<ArchiveEntry>& entries);

// A model folder as the recogniser's archive holds it: the folder, am/final.mdl, a
// configuration and the stand-in recogniser's script with `utterances`.
std::vector<ArchiveEntry> modelEntries(const std::vector<std::string>& utterances = {"hello world"});

// `zip` with one byte of the stored content `marker` changed (its CRC-32 no longer matches).
std::string corrupted(std::string zip, const std::string& marker);

// `bytes` compressed as gzip.
std::string gzipOf(const std::string& bytes);

}  // namespace diro::correction::testing
