#pragma once

#include <memory>
#include <string>

namespace diro::wendril {

// What the correction engine asks of a dictionary: is a word known, and can an unknown word
// be repaired conservatively. Implementations must be safe to use from several threads.
class WordDictionary {
 public:
  virtual ~WordDictionary() = default;

  virtual bool Contains(const std::string& word) const = 0;

  // A replacement for the whole word, or an empty text when there is none. `budget` is the
  // caller's remaining number of repairs (may be null); `pending` (may be null) is set when
  // a candidate was declined because the budget was spent, and cleared otherwise.
  virtual std::string Repair(const std::string& word, unsigned* budget, bool* pending) const;
};

// The dictionary every caller uses: answers and repairs are cached (first in, first out, at
// most kCacheCapacity entries each), and every call into the inner dictionary is serialised.
class CachedWordDictionary : public WordDictionary {
 public:
  static constexpr std::size_t kCacheCapacity = 512;
  // Words longer than this never reach the inner dictionary.
  static constexpr std::size_t kMaxLookupBytes = 64;

  explicit CachedWordDictionary(std::unique_ptr<WordDictionary> inner);
  ~CachedWordDictionary() override;

  bool Contains(const std::string& word) const override;
  std::string Repair(const std::string& word, unsigned* budget, bool* pending) const override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace diro::wendril
