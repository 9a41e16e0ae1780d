/*
 * Keeps a revision number that rises, with a notice to listeners, when the owner changes, when the
 * owner's stored entry has been read and when the surface is invalidated. Binding an owner spawns
 * the read, and the owner generation ties that read to the owner it began for. Disposal raises the
 * revision one last time without a notice.
 */
#include <diro/correction/wendril_presence.h>

#include <diro/platform/crypto.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/preferences.h>

namespace diro::correction {
namespace {

platform::Task<bool> readPreference(std::string key) {
  co_return platform::PreferenceStore::shared().getBool(key).value_or(false);
}

}  // namespace

DiroWendrilPresence& DiroWendrilPresence::shared() {
  static DiroWendrilPresence presence;
  return presence;
}

DiroWendrilPresence::DiroWendrilPresence(EntryReader readEntry)
    : readEntry_(readEntry ? std::move(readEntry) : EntryReader(&readPreference)) {}

std::string DiroWendrilPresence::entryKeyFor(const std::optional<std::string>& ownerId) {
  if (!ownerId) return kEnabledKey;
  return std::string(kEnabledKey) + "." + platform::sha256Hex(*ownerId);
}

void DiroWendrilPresence::advance() {
  ++revision_;
  notifyListeners();
}

void DiroWendrilPresence::bindOwner(std::optional<std::string> ownerId) {
  // ownerBound_ lets a first call without an owner through, which the comparison alone would take
  // for no change.
  if (disposed_ || (ownerBound_ && ownerId == ownerId_)) return;
  ownerBound_ = true;
  ownerId_ = std::move(ownerId);
  ++ownerGeneration_;
  loadStarted_ = false;
  advance();
  lifetime_.spawn(initialize(), "Reading the correction setting");
}

platform::Task<void> DiroWendrilPresence::initialize() {
  if (loadStarted_ || disposed_) co_return;
  loadStarted_ = true;
  // Generation and key are taken before the first suspension, because bindOwner may replace the
  // owner while this waits.
  const std::uint64_t generation = ownerGeneration_;
  const std::string key = entryKeyFor(ownerId_);
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  co_await platform::yieldToMainLoop();
  if (!ticket.holds()) co_return;
  try {
    co_await readEntry_(key);
  } catch (...) {
    co_return;
  }
  // The ticket is tested first so that no member is read once it has lapsed. A read begun in
  // generation 1 ends without a notice if the generation is now 2.
  if (!ticket.holds() || disposed_ || generation != ownerGeneration_) co_return;
  advance();
}

void DiroWendrilPresence::invalidateSurface() {
  if (!disposed_) advance();
}

void DiroWendrilPresence::dispose() {
  if (disposed_) return;
  disposed_ = true;
  ++revision_;
  ChangeNotifier::dispose();
}

}  // namespace diro::correction
