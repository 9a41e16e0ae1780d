#pragma once

// The saved request of an inventory gift. Before the gift screen calls the backend it saves the
// whole request, idempotency key included, in the preference store under one key per user and
// chat; it removes it only once the backend confirmed the delivery (or refused the gift). A
// request left over by a closed screen, a lost reply or a stopped device is found again when
// the screen is reopened for the chat, and can only be retried unchanged.
//
// Every read or change of a chat's saved request runs on that key's serial queue
// (platform::KeyedSerialQueues), after the store was read again from its file, so two screens
// open for the same chat see each other's requests and never overwrite them.

#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace diro::rings {

struct DiroPendingGift {
  std::string productId;
  std::string name;  // the item's name, for display only
  std::int64_t quantity = 0;
  std::string recipientUid;
  std::string key;  // the idempotency key the backend sees on every try

  // {"productId", "name", "quantity", "recipientUid", "key"} in that order.
  std::string encode() const;
  // FormatError "Invalid pending gift" for anything but such an object with a non-empty
  // product id, a whole quantity (not a real number) of at least 1, texts for the name and
  // the recipient, and a key of 8 to 128 letters, digits, "_" or "-".
  static DiroPendingGift decode(std::string_view text);

  // The same request to the backend: key, product, quantity and recipient (not the name).
  bool sameRequest(const DiroPendingGift& other) const;
  bool operator==(const DiroPendingGift&) const = default;
};

// A new idempotency key: "gift_" and 32 lower-case hexadecimal digits of 16 random bytes.
std::string diroNewGiftKey();

// "diro.airdrop.pending." + the user id + "." + the chat id, both as URI components.
std::string diroPendingGiftKey(std::string_view uid, std::string_view chatId);

class DiroPendingGiftStore {
 public:
  static constexpr const char* kRecipientChanged = "Pending recipient changed";
  static constexpr const char* kAccountChanged = "The account changed";
  static constexpr const char* kNotKept = "Could not keep the gift request";

  // `preferences` must outlive every operation started here (the application's store does).
  DiroPendingGiftStore(platform::PreferenceStore& preferences, std::string uid, std::string chatId,
                       std::string recipientUid);

  const std::string& key() const { return key_; }

  // The chat's saved request, if any. FormatError "Invalid pending gift" when it does not read,
  // kRecipientChanged when it names another recipient.
  platform::Task<std::optional<DiroPendingGift>> read() const;
  // Saves `gift` when nothing is saved (StateError kAccountChanged, and nothing saved, when
  // `current` says no; kNotKept when the store did not keep it) and answers it; otherwise
  // answers the saved request, which may be another one (its reading errors as read()).
  platform::Task<DiroPendingGift> claim(DiroPendingGift gift, std::function<bool()> current) const;
  // Removes the saved request when it is the same request as `gift` and answers whether it is
  // gone: true when nothing is saved, the removal's result for the same request, false for
  // another one (left alone); a saved value that does not read raises its error.
  platform::Task<bool> clear(DiroPendingGift gift) const;

 private:
  platform::PreferenceStore* preferences_;
  std::string key_;
  std::string recipientUid_;
};

}  // namespace diro::rings
