/*
 * Answers from a word set fixed at construction and counts each question under a lock. Repair is
 * inherited, so candidates it looks up through Contains are counted too, and a test can tell a
 * plain look-up from a search.
 */
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "word_dictionary.h"

namespace diro::wendril::testing {

// A dictionary with a fixed word list that counts how often each word was asked.
class FakeDictionary : public WordDictionary {
 public:
  explicit FakeDictionary(std::set<std::string> known) : known_(std::move(known)) {}

  bool Contains(const std::string& word) const override {
    std::lock_guard<std::mutex> guard(mutex_);
    ++asked_[word];
    return known_.count(word) != 0;
  }

  int TimesAsked(const std::string& word) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = asked_.find(word);
    // Searching with find leaves the map unchanged for a word never asked.
    return found == asked_.end() ? 0 : found->second;
  }

  int TotalAsked() const {
    std::lock_guard<std::mutex> guard(mutex_);
    int total = 0;
    for (const auto& [word, count] : asked_) total += count;
    return total;
  }

 private:
  std::set<std::string> known_;
  // Mutable because Contains is const in the interface yet has to lock and count.
  mutable std::mutex mutex_;
  mutable std::map<std::string, int> asked_;
};

}  // namespace diro::wendril::testing
