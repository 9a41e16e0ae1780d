#pragma once

// VeshPrayerPage: "Prayer Share". The user writes a prayer and keeps it privately for the
// session ("KEEP PRIVATE" adds a prayer draft each time) or sends it into the private
// conversation with one Vadov ("SHARE PRAYER", off while the recipient is "Private"). Only
// contacts from the backend are offered as recipients. The text is the session's prayer text:
// it comes back at the next opening; the recipient starts as "Private" every time.

#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

class VeshPrayerPage : public Gtk::Box {
 public:
  static constexpr const char* kPrivate = "Private";

  VeshPrayerPage(VeshSession& session, DiroSocialAdapter adapter);
  ~VeshPrayerPage() override;

  bool busy() const { return busy_; }
  const std::string& recipient() const { return recipient_; }

 private:
  void build();
  void rebuild();
  // Lets the correction host finish the prayer; when it cannot, says so. True when settled.
  platform::Task<bool> settle();
  platform::Task<void> save();
  platform::Task<void> share();

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  platform::TextEditingController controller_;
  std::string recipient_ = kPrivate;
  bool busy_ = false;
  std::optional<std::string> status_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::ComboBoxText* audience_ = nullptr;
  Gtk::Box statusSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button* save_ = nullptr;
  Gtk::Button* share_ = nullptr;
  ui::CountListModel noRows_{0};
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
