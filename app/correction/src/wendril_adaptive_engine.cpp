#include <diro/correction/wendril_adaptive_engine.h>

#include <diro/correction/wendril_channel_engine.h>
#include <diro/correction/wendril_protected_text.h>
#include <diro/correction/wendril_text.h>

#include "wendril_edits.h"
#include "wendril_pattern.h"

#include <algorithm>

namespace diro::correction {
namespace {

using platform::Task;

platform::detail::Detached fillProfile(std::shared_ptr<DiroWendrilProfileStore> store,
                                       platform::Completer<std::shared_ptr<DiroWendrilProfile>> profile) {
  // Loading never fails; the guard keeps a bad allocation from ending the process.
  try {
    DiroWendrilProfile loaded = co_await store->load();
    profile.tryComplete(std::make_shared<DiroWendrilProfile>(std::move(loaded)));
  } catch (...) {
    profile.tryComplete(std::make_shared<DiroWendrilProfile>(DiroWendrilProfile::empty()));
  }
}

// The answer in order of start when it can be trusted: the text's length, at most `maxEdits`
// edits, each inside the text on UTF-16 boundaries, not overlapping, replacements of at most
// 64 units.
std::optional<DiroWendrilResult> validated(std::u16string_view text, const DiroWendrilResult& answer, int maxEdits) {
  if (answer.textLength() != static_cast<int>(text.size())) return std::nullopt;
  if (static_cast<int>(answer.edits().size()) > maxEdits) return std::nullopt;
  if (answer.edits().empty()) return answer;
  auto ordered = orderedApplicableEdits(text, answer.edits());
  if (!ordered) return std::nullopt;
  for (const DiroWendrilEdit& edit : *ordered) {
    if (replacementLength(edit) > DiroWendrilAdaptiveTextEngine::kMaxReplacementUnits) return std::nullopt;
  }
  return DiroWendrilResult(answer.textLength(), std::move(*ordered), answer.hasPendingWork(), answer.valid());
}

// The protected ranges of the text plus every preferred word in it; a preferred word still
// lets an insertion right before or after it through.
std::vector<DiroWendrilProtectedSpan> protectedSpans(std::u16string_view text, const std::set<std::string>& preferred) {
  std::vector<DiroWendrilProtectedSpan> spans = DiroWendrilProtectedText::all(text);
  if (preferred.empty()) return spans;
  static const WendrilPattern word("[A-Za-z][A-Za-z0-9']{1,63}", WendrilPattern::Case::sensitive);
  for (const Utf16Match& match : word.allMatches(text)) {
    if (preferred.contains(toUtf8(text.substr(match.start, match.end - match.start)))) {
      spans.push_back({match.start, match.end, false, false});
    }
  }
  return spans;
}

std::string newestTurnsFirst(const DiroWendrilConversation& conversation) {
  std::string joined;
  const auto& turns = conversation.turns();
  for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
    if (turn != turns.rbegin()) joined += '\n';
    joined += *turn;
  }
  return joined;
}

}  // namespace

DiroWendrilAdaptiveTextEngine& DiroWendrilAdaptiveTextEngine::shared() {
  static DiroWendrilAdaptiveTextEngine engine;
  return engine;
}

DiroWendrilAdaptiveTextEngine::DiroWendrilAdaptiveTextEngine() : DiroWendrilAdaptiveTextEngine(Setup{}) {}

DiroWendrilAdaptiveTextEngine::DiroWendrilAdaptiveTextEngine(Setup setup)
    : engine_(setup.engine ? *setup.engine : DiroMethodChannelWendrilTextEngine::instance()),
      presence_(setup.presence ? *setup.presence : DiroWendrilPresence::shared()),
      defaultProfileFile_(std::move(setup.defaultProfileFile)),
      storeDependencies_(std::move(setup.storeDependencies)),
      store_(std::make_shared<DiroWendrilProfileStore>(defaultProfileFile_, storeDependencies_)) {
  startLoading();
}

void DiroWendrilAdaptiveTextEngine::startLoading() {
  profile_ = platform::Completer<std::shared_ptr<DiroWendrilProfile>>();
  fillProfile(store_, profile_);
}

bool DiroWendrilAdaptiveTextEngine::holds(const Guard& noted) const {
  return generation_ == noted.generation && !presence_.disposed() && presence_.revision() == noted.revision;
}

void DiroWendrilAdaptiveTextEngine::bindOwner(std::optional<std::string> ownerId) {
  if (ownerBound_ && ownerId == ownerId_) return;
  ownerId_ = std::move(ownerId);
  ownerBound_ = true;
  ++generation_;
  std::optional<std::filesystem::path> file = defaultProfileFile_;
  if (ownerId_ && file) file = DiroWendrilProfileStore::ownerFile(*file, *ownerId_);
  store_ = std::make_shared<DiroWendrilProfileStore>(file, storeDependencies_);
  startLoading();
}

Task<DiroWendrilResult> DiroWendrilAdaptiveTextEngine::correct(std::string text, DiroWendrilContext context) {
  const std::u16string units = toUtf16(text);
  const int length = static_cast<int>(units.size());
  const DiroWendrilResult fallback = DiroWendrilResult::unchanged(length);
  const Guard noted = guard();
  const auto pendingProfile = profile_;
  const std::shared_ptr<DiroWendrilProfile> profile = co_await pendingProfile;
  if (!holds(noted)) co_return fallback;

  const auto& resolver = DiroWendrilContextResolver::instance();
  DiroWendrilRegister writingRegister = resolver.resolve(text, context.audience);
  if (writingRegister == DiroWendrilRegister::neutral && context.conversation &&
      !context.conversation->turns().empty()) {
    writingRegister = resolver.resolve(newestTurnsFirst(*context.conversation), context.audience);
  }
  DiroWendrilContext asked = context;
  if (writingRegister == DiroWendrilRegister::conversational) asked.conversational = true;

  const DiroWendrilResult answer = co_await engine_.correct(text, asked);
  if (!holds(noted)) co_return fallback;

  const int maxEdits = std::clamp(length + 1, kMinEdits, kMaxEdits);
  const std::optional<DiroWendrilResult> accepted = validated(units, answer, maxEdits);
  if (!accepted) co_return DiroWendrilResult::invalid(length);
  if (accepted->edits().empty()) co_return *accepted;

  std::set<std::string> preferred = profile->snapshot().protectedWords;
  if (context.conversation) {
    const auto& names = context.conversation->familiarNames();
    preferred.insert(names.begin(), names.end());
  }
  const std::vector<DiroWendrilProtectedSpan> spans = protectedSpans(units, preferred);
  std::vector<DiroWendrilEdit> kept;
  for (const DiroWendrilEdit& edit : accepted->edits()) {
    if (std::none_of(spans.begin(), spans.end(), [&](const auto& span) { return overlaps(edit, span); })) {
      kept.push_back(edit);
    }
  }
  co_return DiroWendrilResult(length, std::move(kept), accepted->hasPendingWork(), accepted->valid());
}

Task<void> DiroWendrilAdaptiveTextEngine::observeTyping(std::chrono::microseconds interval) {
  const Guard noted = guard();
  const auto pendingProfile = profile_;
  const std::shared_ptr<DiroWendrilProfile> profile = co_await pendingProfile;
  if (holds(noted)) profile->observeTyping(interval);
}

Task<void> DiroWendrilAdaptiveTextEngine::observeReverted(std::string correctedText, std::string restoredText) {
  const Guard noted = guard();
  const auto pendingProfile = profile_;
  const std::shared_ptr<DiroWendrilProfile> profile = co_await pendingProfile;
  if (!holds(noted)) co_return;
  profile->observeReverted(correctedText, restoredText);
  co_await store_->save(*profile);
}

Task<void> DiroWendrilAdaptiveTextEngine::observeCommitted(DiroWendrilContext context, std::string committedText,
                                                           std::string typedText) {
  const Guard noted = guard();
  const auto pendingProfile = profile_;
  const std::shared_ptr<DiroWendrilProfile> profile = co_await pendingProfile;
  if (!holds(noted)) co_return;
  const DiroWendrilRegister writingRegister =
      DiroWendrilContextResolver::instance().resolve(committedText, context.audience);
  profile->observeCommit(committedText, typedText, writingRegister);
  co_await store_->save(*profile);
}

}  // namespace diro::correction
