/*
 * Puts two bounded caches in front of another dictionary, one for look-ups and one for repairs,
 * both guarded by a single mutex. Repair searches by calling back into Contains on the same
 * object, so the lock is never held across that search.
 */
#include <deque>
#include <mutex>
#include <unordered_map>

#include "lexical_repair.h"
#include "word_dictionary.h"

namespace diro::wendril {

struct CachedWordDictionary::State {
  std::unique_ptr<WordDictionary> inner;
  std::mutex lock;
  std::unordered_map<std::string, bool> answers;
  std::deque<std::string> answerOrder;
  std::unordered_map<std::string, std::string> repairs;
  std::deque<std::string> repairOrder;
};

namespace {

// First in, first out: a hit never reorders, so a look-up costs no bookkeeping.
template <typename Value>
void InsertBounded(std::unordered_map<std::string, Value>& cache, std::deque<std::string>& order,
                   const std::string& word, Value value) {
  // The word must not be in the cache yet: emplace would ignore it, but `order` would gain a
  // second entry and no longer match the cache.
  if (cache.size() >= CachedWordDictionary::kCacheCapacity && !order.empty()) {
    cache.erase(order.front());
    order.pop_front();
  }
  cache.emplace(word, std::move(value));
  order.push_back(word);
}

}  // namespace

CachedWordDictionary::CachedWordDictionary(std::unique_ptr<WordDictionary> inner)
    : state_(std::make_unique<State>()) {
  state_->inner = std::move(inner);
}

CachedWordDictionary::~CachedWordDictionary() = default;

bool CachedWordDictionary::Contains(const std::string& word) const {
  if (!state_->inner || word.size() > kMaxLookupBytes ||
      word.find('\0') != std::string::npos) {
    return false;
  }
  // Held during the inner look-up too, so the inner dictionary serves one thread at a time.
  std::lock_guard<std::mutex> guard(state_->lock);
  if (auto cached = state_->answers.find(word); cached != state_->answers.end()) {
    return cached->second;
  }
  const bool known = state_->inner->Contains(word);
  InsertBounded(state_->answers, state_->answerOrder, word, known);
  return known;
}

std::string CachedWordDictionary::Repair(const std::string& word, unsigned* budget,
                                         bool* pending) const {
  if (pending != nullptr) *pending = false;
  if (!state_->inner || !IsLexicalCandidate(word)) return {};
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (auto cached = state_->repairs.find(word); cached != state_->repairs.end()) {
      return cached->second;
    }
  }
  // Cached repairs were returned above without using budget. A null budget counts as spent.
  if (budget == nullptr || *budget == 0) {
    if (pending != nullptr) *pending = true;
    return {};
  }
  --*budget;
  // Computed without the lock: the search asks Contains, which takes it.
  std::string repair = ConservativeLexicalRepair(word, *this);
  std::lock_guard<std::mutex> guard(state_->lock);
  // Another thread may have stored the same word while the lock was free. An empty repair is
  // stored too, so a word without one is not searched again while it stays cached.
  if (state_->repairs.find(word) == state_->repairs.end()) {
    InsertBounded(state_->repairs, state_->repairOrder, word, repair);
  }
  return repair;
}

}  // namespace diro::wendril
