#pragma once

// The public C++ entry of libvorn_wendril: correct one UTF-8 text and get byte-range edits
// back. The library never returns corrected text; applying the edits is the caller's job.

#include <cstdint>
#include <string>
#include <vector>

#define DIRO_WENDRIL_EXPORT __attribute__((visibility("default")))

namespace diro::wendril {

// Context flags. Only two bits have an effect; every other bit is accepted and ignored.
using Context = uint32_t;
inline constexpr Context kConversationalWriting = 1;
inline constexpr Context kNoCorrection = 4;

// Replaces the bytes [start, end) of the text with `replacement`; start == end inserts.
struct Edit {
  uint64_t start = 0;
  uint64_t end = 0;
  std::string replacement;
};

// When `ok`, the edits are sorted by start (then end) and never overlap. When not ok there
// are no edits. `hasPendingWork` says that the dictionary left words unexamined because its
// per-call repair budget ran out: correcting the same text again examines the rest.
struct DIRO_WENDRIL_EXPORT Result {
  bool ok = true;
  bool hasPendingWork = false;
  std::vector<Edit> edits;

  Result() = default;
  Result(const Result&) = default;
  Result(Result&&) noexcept = default;
  Result& operator=(const Result&) = default;
  Result& operator=(Result&&) noexcept = default;
  ~Result();
};

// Corrects `text` (UTF-8 bytes) with the bundled English dictionary when it can be loaded.
// Safe to call from several threads at once. Never throws: an internal failure (such as
// running out of memory) gives a result that is not ok.
DIRO_WENDRIL_EXPORT Result Correct(const std::string& text, Context context) noexcept;

}  // namespace diro::wendril
