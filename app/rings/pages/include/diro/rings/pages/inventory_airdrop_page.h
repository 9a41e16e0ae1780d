#pragma once

// DiroInventoryAirdropPage: gives Ring items from the signed-in user's inventory to the other
// member of a private two-person chat ("AirDrop"). Each gift is idempotent and survives a crash:
// the whole request, with a new idempotency key, is saved for the user and chat before the
// backend is called, and removed only once the backend confirmed the delivery or refused the
// gift. A request left saved (the screen closed, the reply lost, the device stopped) shows as
// pending when the screen is opened again for the chat and can only be sent again unchanged.
// A saved request that cannot be read, or names another recipient, blocks the screen for the
// chat with "The saved gift needs review before another can be sent."; the screen offers no way
// to discard it.
//
// The page closes with the result true after a delivered gift whose saved request was removed;
// leaving it any other way gives no result. Once the account changes, nothing more happens and
// the page asks to be reopened from the current account; the saved request stays for its user.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/rings/pending_gift.h>
#include <diro/rings/store_service.h>
#include <diro/ui/list_model.h>
#include <diro/ui/network_picture.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::rings::pages {

struct AirdropRowValue;

struct DiroInventoryAirdropOptions {
  // Where item pictures are fetched; null: the application's shared client.
  platform::HttpClient* images = nullptr;
};

class DiroInventoryAirdropPage : public Gtk::Box {
 public:
  static constexpr const char* kNeedsReview = "The saved gift needs review before another can be sent.";
  static constexpr const char* kInventoryFailed = "Inventory could not be loaded. Check your connection and retry.";
  static constexpr const char* kAnotherPending =
      "Another gift is already pending. Check / retry that gift before choosing another.";
  static constexpr const char* kNotSaved = "The gift request could not be saved. Nothing was sent.";
  static constexpr const char* kDeliveredNotCleared = "Gift delivered. Reopen this gift to finish keeping its receipt.";
  static constexpr const char* kRefusedNotCleared = "Gift was not sent. Retry this request to finish clearing it.";
  static constexpr const char* kNotConfirmed =
      "Delivery was not confirmed. Check / retry this same gift to recover its receipt.";
  static constexpr const char* kAccountChanged = "The account changed. Reopen AirDrop from your current account.";

  DiroInventoryAirdropPage(std::shared_ptr<DiroStoreService> service, std::string uid, std::string chatId,
                           std::string recipientUid, std::string recipientName,
                           std::function<bool()> isCurrentAccount,
                           std::shared_ptr<accounts::DiroAuthController> auth,
                           DiroInventoryAirdropOptions options = {});
  ~DiroInventoryAirdropPage() override;

  const std::optional<std::string>& message() const { return message_; }
  const std::optional<DiroPendingGift>& pending() const { return pending_; }
  bool loading() const { return loading_; }
  bool sending() const { return sending_; }
  bool needsReview() const { return needsReview_; }
  std::int64_t quantity() const { return quantity_; }

 private:
  bool current() const;
  // `current()` for the steps that outlive their wait: false once the page is gone.
  std::function<bool()> currentCheck();
  platform::Task<void> load();
  platform::Task<void> confirm();
  platform::Task<void> send(DiroPendingGift gift);
  void accountChanged();
  void select(const DiroStoreInventoryItem& item);
  void closeDelivered();

  void buildScreen();
  void rebuild();
  std::unique_ptr<Gtk::Widget> buildRow(int index);

  std::shared_ptr<DiroStoreService> service_;
  std::string uid_;
  std::string chatId_;
  std::string recipientUid_;
  std::string recipientName_;
  std::function<bool()> isCurrentAccount_;
  std::shared_ptr<accounts::DiroAuthController> auth_;
  DiroInventoryAirdropOptions options_;

  std::vector<DiroStoreInventoryItem> items_;
  std::optional<DiroStoreInventoryItem> selected_;
  std::optional<DiroPendingGift> pending_;
  std::int64_t quantity_ = 1;
  bool loading_ = true;
  bool sending_ = false;
  bool accountChanged_ = false;
  bool needsReview_ = false;
  std::optional<std::string> message_;
  std::optional<DiroPendingGiftStore> store_;

  ui::NetworkPictureCache pictures_;
  std::unique_ptr<ui::VectorListModel<AirdropRowValue>> rows_;
  Gtk::Stack screens_;
  Gtk::Label status_;
  Gtk::Stack body_;
  Gtk::Label pendingLine_;
  Gtk::Button retry_;
  Gtk::Box quantityRow_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Button* fewer_ = nullptr;
  Gtk::Button* more_ = nullptr;
  Gtk::Label quantityLabel_;
  Gtk::Button confirm_;
  platform::Subscription authChanges_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings::pages
