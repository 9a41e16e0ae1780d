/*
 * Holds a journal that is encrypted on disk and kept decrypted in memory while unlocked. setup,
 * unlock and the two save calls take a ticket and put a step on queue_; lock runs at once and
 * starts a new generation, which ends the tickets taken before it. The steps check their ticket
 * again after waiting, so that work begun before a lock does not bring entries back afterwards.
 * Writing goes through a temporary file that is renamed over vault.json, and entries_ changes
 * after that.
 */
#include <diro/wellbeing/journal_store.h>

#include "journal_vault_files.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <cstdlib>
#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace diro::wellbeing {
namespace {

using detail::JournalFiles;
using detail::WipedBytes;

constexpr const char* kLocked = "Journal session was locked.";
constexpr const char* kUnableToUnlock = "Unable to unlock journal: incorrect PIN or damaged vault.";

void checkSession(const platform::LifetimeTicket& ticket) {
  if (!ticket.holds()) throw StateError(kLocked);
}

bool isValidPin(const std::string& pin) {
  if (pin.size() != 4) return false;
  for (char c : pin) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Being a coroutine, it delivers the error through the task and not as a throw from the caller.
// The co_return is never reached but is what makes it a coroutine.
platform::Task<void> failed(std::exception_ptr error) {
  std::rethrow_exception(error);
  co_return;
}

// 18 bytes make 24 base64 characters without padding. The URL alphabet has no slash, which matters
// because write also puts the result in a file name.
std::string newId() { return platform::base64UrlEncode(platform::randomBytes(18)); }

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw platform::FileSystemError("Journal file is missing or unsafe.");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WipedBytes plaintextOf(const std::vector<DiroJournalEntry>& entries) {
  platform::OrderedJson list = platform::OrderedJson::array();
  for (const DiroJournalEntry& entry : entries) list.push_back(entry.toJson());
  platform::OrderedJson payload = platform::OrderedJson::object();
  payload["version"] = 1;
  payload["entries"] = std::move(list);
  std::string text = payload.dump();
  WipedBytes bytes(platform::Bytes(text.begin(), text.end()));
  detail::wipeText(text);
  return bytes;
}

std::vector<DiroJournalEntry> entriesOf(const WipedBytes& plaintext) {
  const std::string_view text(reinterpret_cast<const char*>(plaintext.bytes().data()), plaintext.bytes().size());
  // The MAC depends on the device key, not on the PIN, so a wrong PIN passes it. If the decryption
  // happens to end without an error as well, this check and the ones below refuse the garbled
  // text.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw FormatError("Invalid journal payload.");
  }
  const platform::Json payload = platform::parseJsonOrDiscarded(text);
  if (!payload.is_object() || payload.value("version", platform::Json()) != platform::Json(1)) {
    throw FormatError("Invalid journal payload.");
  }
  const platform::Json& list = platform::requireArray(payload, "entries");
  std::vector<DiroJournalEntry> entries;
  std::set<std::string> ids;
  for (const platform::Json& item : list) {
    entries.push_back(DiroJournalEntry::fromJson(item));
    // runSave finds an entry by the first match of its id, so a second one with that id could
    // never be edited.
    if (!ids.insert(entries.back().id).second) throw FormatError("Duplicate journal identifiers.");
  }
  return entries;
}

}  // namespace

std::filesystem::path DiroJournalStore::defaultDirectory() {
  const char* home = std::getenv("HOME");
  if (!home || !*home || home[0] != '/') {
    throw StateError("An absolute HOME directory is required for the journal.");
  }
  return std::filesystem::path(home) / ".local" / "share" / "diro" / "journal";
}

DiroJournalStore& DiroJournalStore::shared() {
  // If defaultDirectory or the constructor throws, the static stays uninitialized and the next
  // call tries again, so a null from maybeShared need not be final.
  static DiroJournalStore store(defaultDirectory());
  return store;
}

DiroJournalStore* DiroJournalStore::maybeShared() {
  try {
    return &shared();
  } catch (const std::exception& error) {
    g_warning("[DIRO Journal] %s", error.what());
    return nullptr;
  }
}

DiroJournalStore::DiroJournalStore(std::filesystem::path directory, platform::Clock& clock, DiroJournalTools tools)
    : directory_(std::move(directory)),
      clock_(clock),
      tools_(std::move(tools)),
      entries_(std::make_shared<const std::vector<DiroJournalEntry>>()) {}

DiroJournalStore::~DiroJournalStore() {
  // Cancelled first because the timer's callback holds this.
  autoLock_.cancel();
  if (key_) detail::wipeBytes(*key_);
  if (pin_) detail::wipeText(*pin_);
}

std::uint64_t DiroJournalStore::generation() const { return lifetime_.generation(); }

platform::Task<bool> DiroJournalStore::exists() {
  co_return JournalFiles::present(directory_ / "vault.json");
}

// Reads the stored period once. A missing file keeps the current period and counts as done; an
// error leaves periodRestored_ false, so the next call tries again.
platform::Task<void> DiroJournalStore::restoreUnlockPeriod() {
  if (periodRestored_) co_return;
  const std::filesystem::path file = directory_ / "unlock-period";
  std::error_code error;
  const auto type = std::filesystem::symlink_status(file, error).type();
  if (type == std::filesystem::file_type::not_found) {
    periodRestored_ = true;
    co_return;
  }
  if (type != std::filesystem::file_type::regular) {
    throw platform::FileSystemError("Journal unlock setting is not a regular file.");
  }
  period_ = diroJournalUnlockPeriodNamed(platform::diroTrimmedText(readText(file)));
  periodRestored_ = true;
  // A timer already running was set for the old period. This starts it anew, counting the full
  // period from now.
  if (isUnlocked()) beginUnlockSession();
}

bool DiroJournalStore::refreshUnlockState() {
  if (!isUnlocked()) return false;
  const auto duration = diroJournalUnlockPeriodDuration(period_);
  // Compares the clock itself, so an expired session is locked even if the timer has not fired
  // yet. Unlocked at 12:00:00 for ten minutes, it ends at 12:10:00 exactly.
  if (duration && unlockedAt_ && clock_.now() >= *unlockedAt_ + *duration) {
    lock();
    return false;
  }
  return true;
}

// Can be called when already locked: it still ends the tickets of waiting steps, but emits
// nothing. The emit comes last, so that receivers find the secrets and entries gone.
void DiroJournalStore::lock() {
  const bool wasUnlocked = isUnlocked();
  lifetime_.nextGeneration();
  autoLock_.cancel();
  unlockedAt_.reset();
  if (pin_) detail::wipeText(*pin_);
  pin_.reset();
  if (key_) detail::wipeBytes(*key_);
  key_.reset();
  entries_ = std::make_shared<const std::vector<DiroJournalEntry>>();
  if (wasUnlocked) unlockStates_.emit(false);
}

void DiroJournalStore::beginUnlockSession() {
  autoLock_.cancel();
  unlockedAt_ = clock_.now();
  if (const auto duration = diroJournalUnlockPeriodDuration(period_)) {
    autoLock_ = clock_.startTimer(std::chrono::duration_cast<platform::Milliseconds>(*duration), [this] { lock(); });
  }
  unlockStates_.emit(true);
}

// Fills in all three members before beginUnlockSession, which emits true to receivers that may
// read them at once.
void DiroJournalStore::hold(const std::string& pin, platform::Bytes key, std::vector<DiroJournalEntry> entries) {
  pin_ = pin;
  key_ = std::move(key);
  entries_ = std::make_shared<const std::vector<DiroJournalEntry>>(std::move(entries));
  beginUnlockSession();
}

platform::Task<void> DiroJournalStore::setup(std::string pin) {
  if (!isValidPin(pin)) {
    return failed(std::make_exception_ptr(ArgumentError("The journal PIN must be exactly four digits.")));
  }
  // Taken now and not when the step's turn comes, so that a lock() in between cancels the waiting
  // setup.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  return queue_.run([this, pin = std::move(pin), ticket]() mutable { return runSetup(std::move(pin), ticket); });
}

platform::Task<void> DiroJournalStore::runSetup(std::string pin, platform::LifetimeTicket ticket) {
  const detail::TextWiper pinWiper(pin);
  checkSession(ticket);
  const JournalFiles files(directory_, tools_);
  if (JournalFiles::present(directory_ / "vault.json")) throw StateError("An existing journal cannot be replaced.");
  platform::Task<void> protect = files.protectDirectory(true);
  co_await std::move(protect);
  checkSession(ticket);

  WipedBytes key;
  const std::filesystem::path keyFile = directory_ / "device.key";
  // A key file can be left from a setup that stopped before the vault was written. It is reused,
  // not replaced.
  if (!JournalFiles::present(keyFile)) {
    key = WipedBytes(platform::randomBytes(detail::kJournalKeyBytes));
    platform::Task<void> create = files.createProtectedFile(keyFile);
    co_await std::move(create);
    // The file is still empty here; its mode is set before the key goes in.
    platform::Task<void> protectKey = files.chmod(keyFile, "600");
    co_await std::move(protectKey);
    JournalFiles::writeInto(keyFile, std::string(key.bytes().begin(), key.bytes().end()));
  } else {
    key = co_await files.readKey();
  }
  checkSession(ticket);
  const std::vector<DiroJournalEntry> none;
  platform::Task<void> written = write(none, pin, key.bytes(), ticket);
  co_await std::move(written);
  checkSession(ticket);
  hold(pin, std::move(key.bytes()), {});
}

platform::Task<void> DiroJournalStore::unlock(std::string pin) {
  if (!isValidPin(pin)) {
    return failed(std::make_exception_ptr(ArgumentError("The journal PIN must be exactly four digits.")));
  }
  // Must come before the ticket, which it would otherwise end at once. A well-formed but wrong PIN
  // therefore leaves the journal locked, while a malformed one returns above and does not touch
  // the open session.
  lock();
  platform::LifetimeTicket ticket = lifetime_.ticket();
  return queue_.run([this, pin = std::move(pin), ticket]() mutable { return runUnlock(std::move(pin), ticket); });
}

platform::Task<void> DiroJournalStore::runUnlock(std::string pin, platform::LifetimeTicket ticket) {
  const detail::TextWiper pinWiper(pin);
  checkSession(ticket);
  const JournalFiles files(directory_, tools_);
  platform::Task<void> protect = files.protectDirectory(false);
  co_await std::move(protect);
  checkSession(ticket);
  JournalFiles::requireRegular(directory_ / "vault.json");
  WipedBytes key = co_await files.readKey();
  checkSession(ticket);

  std::vector<DiroJournalEntry> entries;
  std::exception_ptr failure;
  try {
    platform::Task<std::vector<DiroJournalEntry>> read = readVault(key.bytes(), pin, ticket);
    entries = co_await std::move(read);
    checkSession(ticket);
  } catch (const StateError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw FormatError(kUnableToUnlock);
  hold(pin, std::move(key.bytes()), std::move(entries));
}

// Works from the outer layer inwards: vault JSON, MAC, decryption, entries. key and pin are
// references, so the caller must keep them alive until the task ends, as runUnlock does by
// awaiting it.
platform::Task<std::vector<DiroJournalEntry>> DiroJournalStore::readVault(const platform::Bytes& key,
                                                                          const std::string& pin,
                                                                          const platform::LifetimeTicket& ticket) {
  const JournalFiles files(directory_, tools_);
  const platform::Json vault = platform::parseJsonOrDiscarded(readText(directory_ / "vault.json"));
  if (!vault.is_object() || vault.value("version", platform::Json()) != platform::Json(1)) {
    throw FormatError("Unsupported journal vault.");
  }
  const platform::Bytes ciphertext = platform::base64Decode(platform::requireString(vault, "ciphertext"));
  const platform::Bytes tag = platform::base64Decode(platform::requireString(vault, "mac"));
  // Checked before decrypting, so ciphertext that does not match its MAC is not passed to openssl.
  if (!detail::journalEqual(detail::journalMac(ciphertext, key), tag)) {
    throw FormatError("Journal authentication failed.");
  }
  WipedBytes plaintext = co_await files.crypt(ciphertext, pin, key, true);
  checkSession(ticket);
  co_return entriesOf(plaintext);
}

platform::Task<void> DiroJournalStore::saveNote(std::optional<std::string> id, std::string text) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  return queue_.run([this, text = std::move(text), id = std::move(id), ticket]() mutable {
    return runSave(std::string(kDiroJournalNoteSource), std::move(text), std::move(id), ticket);
  });
}

platform::Task<void> DiroJournalStore::saveConversation(std::string source, std::string text) {
  if (!isDiroJournalConversationSource(source)) {
    return failed(std::make_exception_ptr(ArgumentError("Unsupported journal conversation source.")));
  }
  platform::LifetimeTicket ticket = lifetime_.ticket();
  return queue_.run([this, source = std::move(source), text = std::move(text), ticket]() mutable {
    return runSave(std::move(source), std::move(text), std::nullopt, ticket);
  });
}

platform::Task<void> DiroJournalStore::runSave(std::string source, std::string text, std::optional<std::string> id,
                                               platform::LifetimeTicket ticket) {
  checkSession(ticket);
  if (!isUnlocked()) throw StateError("Unlock the journal before saving.");
  // Copied when the step runs, so it includes the saves completed while this one waited. entries_
  // stays as it is until the write succeeds.
  std::vector<DiroJournalEntry> entries = *entries_;
  const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now());
  DiroJournalEntry entry{id ? *id : newId(), std::move(text), std::move(source), now, now};
  if (id) {
    auto found = std::find_if(entries.begin(), entries.end(), [&](const DiroJournalEntry& e) { return e.id == *id; });
    if (found == entries.end()) throw ArgumentError("Journal entry does not exist.");
    if (!found->isNote()) throw ArgumentError("Saved conversations cannot be edited as notes.");
    // An edit keeps the first creation time, while updatedAt becomes now.
    entry.createdAt = found->createdAt;
    *found = std::move(entry);
  } else {
    entries.push_back(std::move(entry));
  }
  platform::Task<void> written = write(entries, *pin_, *key_, ticket);
  co_await std::move(written);
  // If the journal was locked meanwhile, entries_ is empty and must stay so.
  checkSession(ticket);
  entries_ = std::make_shared<const std::vector<DiroJournalEntry>>(std::move(entries));
}

// Takes the PIN and key by value, since lock() may wipe pin_ and key_ while this is suspended. The
// new vault is built beside the old one, which stays in place until the rename.
platform::Task<void> DiroJournalStore::write(const std::vector<DiroJournalEntry>& entries, std::string pin,
                                             platform::Bytes keyBytes, const platform::LifetimeTicket& ticket) {
  const JournalFiles files(directory_, tools_);
  const detail::TextWiper pinWiper(pin);
  WipedBytes key(std::move(keyBytes));
  {
    platform::Task<void> matching = files.requireMatchingKey(key.bytes());
    co_await std::move(matching);
  }
  checkSession(ticket);
  WipedBytes ciphertext;
  {
    // Scoped so that the plaintext is destroyed before the vault file is written.
    WipedBytes plaintext = plaintextOf(entries);
    ciphertext = co_await files.crypt(plaintext.bytes(), pin, key.bytes(), false);
  }
  checkSession(ticket);
  platform::Task<void> protect = files.protectDirectory(false);
  co_await std::move(protect);
  checkSession(ticket);
  const std::filesystem::path vaultFile = directory_ / "vault.json";
  if (JournalFiles::present(vaultFile)) {
    std::error_code error;
    if (std::filesystem::symlink_status(vaultFile, error).type() != std::filesystem::file_type::regular) {
      throw platform::FileSystemError("Journal vault is not a regular file.");
    }
  }

  // In the same directory, so the rename stays within one file system and replaces the vault in
  // one step.
  const std::filesystem::path temporary = directory_ / (".vault-" + newId() + ".tmp");
  std::exception_ptr failure;
  try {
    platform::Task<void> create = files.createProtectedFile(temporary);
    co_await std::move(create);
    checkSession(ticket);
    platform::Task<void> protectTemporary = files.chmod(temporary, "600");
    co_await std::move(protectTemporary);
    checkSession(ticket);
    platform::OrderedJson vault = platform::OrderedJson::object();
    vault["version"] = 1;
    vault["ciphertext"] = platform::base64Encode(ciphertext.bytes());
    vault["mac"] = platform::base64Encode(detail::journalMac(ciphertext.bytes(), key.bytes()));
    JournalFiles::writeInto(temporary, vault.dump());
    // Checked a second time because device.key may have changed during the awaits since the first
    // check.
    platform::Task<void> matching = files.requireMatchingKey(key.bytes());
    co_await std::move(matching);
    checkSession(ticket);
    std::filesystem::rename(temporary, vaultFile);
  } catch (...) {
    failure = std::current_exception();
  }
  // Also reached when a lock interrupts the write. Failing to remove the temporary file is
  // ignored, so the caller gets the first error.
  if (failure) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    std::rethrow_exception(failure);
  }
}

}  // namespace diro::wellbeing
