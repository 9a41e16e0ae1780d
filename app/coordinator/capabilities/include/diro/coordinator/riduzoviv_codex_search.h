#pragma once

// RiduzovivCodexSearch gathers exact excerpts from the public library for a question and its
// keywords: each keyword is looked up in the catalogue, books are chosen round-robin by rank
// so every keyword gets its best books read first, and windows are cut around whole-word
// matches. The answer is one "codex_fusion_evidence" document that also says, per keyword,
// what could not be covered; search and read failures become such gaps, never a failed call.
//
//   RiduzovivCodexSearch search(library, accountCheck);
//   std::string evidence = co_await search.collect(R"({"question": "...", "keywords": ["grace"]})");

#include <diro/codex/codex_library.h>
#include <diro/platform/task.h>

#include <functional>
#include <string>

namespace diro::coordinator {

// Throws "Account changed." once the job is closed or another user is signed in.
using RiduzovivAccountCheck = std::function<void()>;

struct RiduzovivCodexLimits {
  int booksPerCall = 32;
  int pagesPerKeyword = 3;
  int excerptsPerKeyword = 12;
};

class RiduzovivCodexSearch {
 public:
  static constexpr int kMaxKeywords = 16;
  static constexpr int kMaxKeywordUnits = 100;
  static constexpr int kUnitsBeforeMatch = 900;
  static constexpr int kUnitsAfterMatch = 1500;

  RiduzovivCodexSearch(codex::DiroCodexLibrary library, RiduzovivAccountCheck accountCheck,
                       RiduzovivCodexLimits limits = {});

  // `input`: {"question": text, "keywords": [text, ...]}. FormatError "Invalid Codex search
  // terms." for 0 or over 16 keywords or a keyword blank or over 100 characters.
  platform::Task<std::string> collect(std::string input) const;

 private:
  codex::DiroCodexLibrary library_;
  RiduzovivAccountCheck accountCheck_;
  RiduzovivCodexLimits limits_;
};

}  // namespace diro::coordinator
