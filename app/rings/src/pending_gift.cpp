/*
 * Keeps at most one pending gift for each account and chat in the preference store, so that a
 * repeated attempt gets back the request already saved. claim returns the saved gift or stores the
 * new one, read only looks, and clear removes the gift when it is still the same request. All
 * three run on a shared queue under the preference key, and each reloads the store before looking
 * at it.
 */
#include <diro/rings/pending_gift.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/text_helpers.h>

#include <limits>

namespace diro::rings {
namespace {

using platform::PreferenceStore;
using platform::Task;

constexpr const char* kInvalid = "Invalid pending gift";

[[noreturn]] void invalid() { throw FormatError(kInvalid); }

const std::string& textMember(const platform::Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || !found->is_string()) invalid();
  return found->get_ref<const std::string&>();
}

// Accepts 8 to 128 ASCII letters, digits, underscores or hyphens. A key from diroNewGiftKey passes
// with 37 characters: "gift_" plus 32 hexadecimal digits for 16 random bytes.
bool validKey(const std::string& key) {
  if (key.size() < 8 || key.size() > 128) return false;
  for (char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Damaged text throws from decode and is not reported as absent; otherwise claimStep would
// overwrite a gift it could not read.
std::optional<DiroPendingGift> readSaved(PreferenceStore& preferences, const std::string& key) {
  std::optional<std::string> saved = preferences.getString(key);
  if (!saved) return std::nullopt;
  return DiroPendingGift::decode(*saved);
}

// The preference key holds no recipient, so a gift saved for a different one can turn up under the
// same key and must be refused.
DiroPendingGift requireRecipient(DiroPendingGift gift, const std::string& recipientUid) {
  if (gift.recipientUid != recipientUid) throw FormatError(DiroPendingGiftStore::kRecipientChanged);
  return gift;
}

// The steps below run in the key's turn, each after the store was read again from its file.
// They take everything by value: a screen that started them may close while they wait.

Task<std::optional<DiroPendingGift>> readStep(PreferenceStore* preferences, std::string key, std::string recipientUid) {
  Task<void> reading = preferences->reloadOnWorker();
  co_await std::move(reading);
  std::optional<DiroPendingGift> saved = readSaved(*preferences, key);
  if (saved) saved = requireRecipient(std::move(*saved), recipientUid);
  co_return saved;
}

Task<DiroPendingGift> claimStep(PreferenceStore* preferences, std::string key, std::string recipientUid,
                                DiroPendingGift gift, std::function<bool()> current) {
  Task<void> reading = preferences->reloadOnWorker();
  co_await std::move(reading);
  std::optional<DiroPendingGift> saved = readSaved(*preferences, key);
  // The saved gift wins over the one passed in, even if product or quantity differ. The caller
  // must go on with the returned gift, whose key belongs to the earlier attempt.
  if (saved) co_return requireRecipient(std::move(*saved), recipientUid);
  // Asked only after the reload, immediately before writing, because the account may have changed
  // during the wait. An empty function counts as not current.
  if (!current || !current()) throw StateError(DiroPendingGiftStore::kAccountChanged);
  platform::PreferenceWrite writing = preferences->setString(key, gift.encode());
  const bool written = co_await writing;
  // Throwing here means a caller that receives a gift knows the store accepted it.
  if (!written) throw StateError(DiroPendingGiftStore::kNotKept);
  co_return gift;
}

Task<bool> clearStep(PreferenceStore* preferences, std::string key, DiroPendingGift gift) {
  Task<void> reading = preferences->reloadOnWorker();
  co_await std::move(reading);
  std::optional<DiroPendingGift> saved = readSaved(*preferences, key);
  // An entry that is already gone counts as cleared, so calling clear twice is harmless.
  if (!saved) co_return true;
  // A different request may have taken the slot in the meantime; it stays, and false tells the
  // caller so.
  if (!saved->sameRequest(gift)) co_return false;
  platform::PreferenceWrite removing = preferences->remove(key);
  const bool removed = co_await removing;
  co_return removed;
}

}  // namespace

std::string DiroPendingGift::encode() const {
  platform::OrderedJson value = {{"productId", productId},
                                 {"name", name},
                                 {"quantity", quantity},
                                 {"recipientUid", recipientUid},
                                 {"key", key}};
  return value.dump();
}

DiroPendingGift DiroPendingGift::decode(std::string_view text) {
  const platform::Json value = platform::parseJsonOrDiscarded(text);
  if (!value.is_object()) invalid();
  DiroPendingGift gift;
  gift.productId = textMember(value, "productId");
  gift.name = textMember(value, "name");
  gift.recipientUid = textMember(value, "recipientUid");
  gift.key = textMember(value, "key");
  auto quantity = value.find("quantity");
  if (quantity == value.end() || !quantity->is_number_integer()) invalid();
  // Without this check an unsigned value such as 9223372036854775808 would turn negative in the
  // conversion to a signed 64-bit integer.
  if (quantity->is_number_unsigned() &&
      quantity->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    invalid();
  }
  gift.quantity = quantity->get<std::int64_t>();
  // The name and recipientUid may be empty, but the product may not, and the quantity starts at 1.
  if (gift.productId.empty() || gift.quantity < 1 || !validKey(gift.key)) invalid();
  return gift;
}

// The name is left out, so two gifts that differ only there are the same request.
bool DiroPendingGift::sameRequest(const DiroPendingGift& other) const {
  return key == other.key && productId == other.productId && quantity == other.quantity &&
         recipientUid == other.recipientUid;
}

std::string diroNewGiftKey() { return "gift_" + platform::hexEncode(platform::randomBytes(16)); }

std::string diroPendingGiftKey(std::string_view uid, std::string_view chatId) {
  return "diro.airdrop.pending." + platform::diroUriComponent(uid) + "." + platform::diroUriComponent(chatId);
}

DiroPendingGiftStore::DiroPendingGiftStore(PreferenceStore& preferences, std::string uid, std::string chatId,
                                           std::string recipientUid)
    : preferences_(&preferences), key_(diroPendingGiftKey(uid, chatId)), recipientUid_(std::move(recipientUid)) {}

// The queued work captures copies and never this, so the store object may be destroyed while a
// step waits its turn. The PreferenceStore behind the pointer must still outlive the step.
Task<std::optional<DiroPendingGift>> DiroPendingGiftStore::read() const {
  return platform::KeyedSerialQueues::shared().run(
      key_, [preferences = preferences_, key = key_, recipient = recipientUid_] {
        return readStep(preferences, key, recipient);
      });
}

Task<DiroPendingGift> DiroPendingGiftStore::claim(DiroPendingGift gift, std::function<bool()> current) const {
  return platform::KeyedSerialQueues::shared().run(
      key_, [preferences = preferences_, key = key_, recipient = recipientUid_, gift = std::move(gift),
             current = std::move(current)] { return claimStep(preferences, key, recipient, gift, current); });
}

Task<bool> DiroPendingGiftStore::clear(DiroPendingGift gift) const {
  return platform::KeyedSerialQueues::shared().run(
      key_, [preferences = preferences_, key = key_, gift = std::move(gift)] { return clearStep(preferences, key, gift); });
}

}  // namespace diro::rings
