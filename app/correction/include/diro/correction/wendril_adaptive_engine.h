#pragma once

// DiroWendrilAdaptiveTextEngine: the correction engine every writing surface uses. Over the
// channel engine it adds what the rule engine cannot know: the register of the text and its
// conversation, the ranges never to touch, and the words this writer insists on (learned in a
// local writing profile bound to the signed-in owner). An answer that arrives after the owner
// or the visible surface changed is dropped (the unchanged result).

#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_presence.h>
#include <diro/correction/wendril_profile_store.h>
#include <diro/correction/wendril_result.h>
#include <diro/platform/completer.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace diro::correction {

class DiroWendrilAdaptiveTextEngine : public DiroWendrilTextEngine {
 public:
  static constexpr int kMinEdits = 64;
  static constexpr int kMaxEdits = 4096;
  static constexpr int kMaxReplacementUnits = 64;

  struct Setup {
    // The native engine's client; DiroMethodChannelWendrilTextEngine::instance() when null.
    DiroWendrilTextEngine* engine = nullptr;
    // DiroWendrilPresence::shared() when null.
    DiroWendrilPresence* presence = nullptr;
    // The profile without an owner; owners' profiles live beside it. None keeps profiles in
    // memory only.
    std::optional<std::filesystem::path> defaultProfileFile = DiroWendrilProfileStore::defaultFile();
    DiroWendrilProfileStore::Dependencies storeDependencies;
  };

  // The process-wide engine over the channel engine and the shared presence.
  static DiroWendrilAdaptiveTextEngine& shared();

  // Starts loading the default profile.
  DiroWendrilAdaptiveTextEngine();
  explicit DiroWendrilAdaptiveTextEngine(Setup setup);

  platform::Task<DiroWendrilResult> correct(std::string text, DiroWendrilContext context) override;

  // Binds the profile of `ownerId` (none: signed out). The same owner again does nothing; the
  // first call always binds. Work of the previous owner still under way is dropped.
  void bindOwner(std::optional<std::string> ownerId);

  // Learning; each completes once the profile took the observation (and, for the last two,
  // once it was saved). Nothing fails towards the caller.
  platform::Task<void> observeTyping(std::chrono::microseconds interval);
  platform::Task<void> observeReverted(std::string correctedText, std::string restoredText);
  platform::Task<void> observeCommitted(DiroWendrilContext context, std::string committedText, std::string typedText);

  std::uint64_t generation() const { return generation_; }
  const std::optional<std::string>& ownerId() const { return ownerId_; }
  // The store of the bound owner's profile.
  const DiroWendrilProfileStore& store() const { return *store_; }

 private:
  struct Guard {
    std::uint64_t generation;
    std::uint64_t revision;
  };
  Guard guard() const { return {generation_, presence_.revision()}; }
  bool holds(const Guard& noted) const;
  void startLoading();

  DiroWendrilTextEngine& engine_;
  DiroWendrilPresence& presence_;
  std::optional<std::filesystem::path> defaultProfileFile_;
  DiroWendrilProfileStore::Dependencies storeDependencies_;
  std::shared_ptr<DiroWendrilProfileStore> store_;
  platform::Completer<std::shared_ptr<DiroWendrilProfile>> profile_;
  std::uint64_t generation_ = 0;
  std::optional<std::string> ownerId_;
  bool ownerBound_ = false;
};

}  // namespace diro::correction
