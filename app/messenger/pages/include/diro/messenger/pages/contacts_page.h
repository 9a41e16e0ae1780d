#pragma once

// VeshContactsPage: the Vadov List. The session's contacts with a search (name, handle or
// note, any letter case); a card opens the private conversation with that person (or, from
// its prayer button, the same in prayer mode), its calendar button the friend's calendar; a
// contact kept only on this phone opens its sheet instead. "ADD VADOV" asks for a contact in
// VeshNewContactDialog and adds the person under that handle (or name) as a community
// username through the adapter. One contact opens at a time.

#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/list_model.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

// One contact as its card shows it: whether some contact is being opened (its prayer button is
// off meanwhile).
struct VeshContactRow {
  DiroContact contact;
  bool opening = false;
  friend bool operator==(const VeshContactRow&, const VeshContactRow&) = default;
};

class VeshContactsPage : public Gtk::Box, public VeshSessionView {
 public:
  VeshContactsPage(VeshSession& session, DiroSocialAdapter adapter, platform::Clock& clock = platform::systemClock(),
                   platform::DiroLocalTimeZone zone = platform::DiroLocalTimeZone());
  ~VeshContactsPage() override;
  void sessionChanged() override { rebuild(); }

  const std::string& openingContact() const { return opening_; }

 private:
  void build();
  void rebuild();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  platform::Task<void> openContact(DiroContact contact, bool prayerMode);
  platform::Task<void> openCalendar(DiroContact contact);
  platform::Task<void> addContact();

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  platform::Clock& clock_;
  platform::DiroLocalTimeZone zone_;
  platform::TextEditingController search_;
  std::string query_;
  std::string opening_;
  ui::VectorListModel<VeshContactRow> rows_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Box emptySlot_{Gtk::ORIENTATION_VERTICAL};
  std::optional<bool> emptyShowsSearch_;
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

// "Add local contact": name, handle or address, and a note. Closes with a local contact under
// the id it was given, or with nothing when cancelled; a contact needs a name.
class VeshNewContactDialog : public Gtk::Box {
 public:
  explicit VeshNewContactDialog(std::string contactId);

  static ui::RouteResult show(const Gtk::Widget& context, std::string contactId);

 private:
  platform::Task<void> saveContact();
  void showValidation();

  std::string contactId_;
  platform::TextEditingController name_;
  platform::TextEditingController handle_;
  platform::TextEditingController note_;
  std::optional<std::string> validation_;
  Gtk::Box validationSlot_{Gtk::ORIENTATION_VERTICAL};
  platform::Lifetime lifetime_;
};

// The sheet of a contact kept on this phone; completes when it is closed.
ui::RouteResult veshShowContact(const Gtk::Widget& context, const DiroContact& contact);

}  // namespace diro::messenger
