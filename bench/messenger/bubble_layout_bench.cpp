// The bubble layout at its limit: eight groups of 64 ids (512), parsed from the stored form,
// and the thread's two queries over the messages of a fully loaded conversation, against
// copying the same 512 ids as the baseline (the least a rebuild that lists them can cost).

#include <diro/messenger/chat_bubble_layout.h>
#include <diro/messenger/social_records.h>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

using diro::messenger::DiroChatBubbleLayout;
using diro::messenger::DiroSocialMessage;
using diro::platform::Json;

constexpr int kGroups = 8;
constexpr int kGroupSize = 64;

// Message ids as the backend makes them (20 characters).
std::vector<std::string> messageIds() {
  std::vector<std::string> ids;
  for (int i = 0; i < kGroups * kGroupSize; ++i) {
    std::string id = "msg" + std::to_string(100000 + i);
    id.resize(20, 'x');
    ids.push_back(id);
  }
  return ids;
}

Json storedLayout(const std::vector<std::string>& ids) {
  Json stored = Json::array();
  for (int g = 0; g < kGroups; ++g) {
    std::vector<std::string> group(ids.begin() + g * kGroupSize, ids.begin() + (g + 1) * kGroupSize);
    stored.push_back({{"root", group.front()}, {"ids", group}});
  }
  return stored;
}

std::map<std::string, DiroSocialMessage> loadedMessages(const std::vector<std::string>& ids) {
  std::map<std::string, DiroSocialMessage> parts;
  for (const std::string& id : ids) {
    parts[id] = DiroSocialMessage{.id = id, .text = "A short line of a conversation",
                                  .senderName = "You", .senderId = "uid-1", .mine = true,
                                  .mergeable = true};
  }
  return parts;
}

void BM_CopyIdList(benchmark::State& state) {
  const std::vector<std::string> ids = messageIds();
  for (auto _ : state) {
    std::vector<std::string> copy = ids;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyIdList);

void BM_FromFirestore(benchmark::State& state) {
  const Json stored = storedLayout(messageIds());
  for (auto _ : state) {
    DiroChatBubbleLayout layout = DiroChatBubbleLayout::fromFirestore(stored);
    benchmark::DoNotOptimize(&layout);
  }
}
BENCHMARK(BM_FromFirestore);

void BM_VisibleIds(benchmark::State& state) {
  const std::vector<std::string> ids = messageIds();
  const DiroChatBubbleLayout layout = DiroChatBubbleLayout::fromFirestore(storedLayout(ids));
  const auto parts = loadedMessages(ids);
  for (auto _ : state) {
    std::vector<std::string> visible = layout.visibleIds(ids, parts);
    benchmark::DoNotOptimize(visible.data());
  }
}
BENCHMARK(BM_VisibleIds);

// One rebuild draws every bubble: partsFor of each of the eight roots (512 parts in all).
void BM_PartsForEveryBubble(benchmark::State& state) {
  const std::vector<std::string> ids = messageIds();
  const DiroChatBubbleLayout layout = DiroChatBubbleLayout::fromFirestore(storedLayout(ids));
  const auto parts = loadedMessages(ids);
  for (auto _ : state) {
    for (const DiroChatBubbleLayout::Group& group : layout.groups()) {
      auto bubble = layout.partsFor(group.root, parts);
      benchmark::DoNotOptimize(bubble);
    }
  }
}
BENCHMARK(BM_PartsForEveryBubble);

}  // namespace
