#pragma once

// The community profile pages.
//
// VeshProfilePage: the own shared profile: display name, handle and introduction, saved to
// the backend (the introduction settled by the correction host first). The session takes the
// edit at once, before the backend answers, and keeps it when the save is not confirmed.
//
// VeshPeerProfilePage: a friend's profile read from the backend, with a refresh that keeps
// showing the last result until the new read completes.

#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace diro::messenger {

class VeshProfilePage : public Gtk::Box, public VeshSessionView {
 public:
  VeshProfilePage(VeshSession& session, DiroSocialAdapter adapter);
  ~VeshProfilePage() override;
  // A load refilled the session: the numbers and the location follow; the fields keep what
  // the user typed.
  void sessionChanged() override { rebuild(); }

  bool saving() const { return saving_; }

 private:
  void build();
  void rebuild();
  platform::Task<void> save();

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  platform::TextEditingController name_;
  platform::TextEditingController handle_;
  platform::TextEditingController location_;
  platform::TextEditingController bio_;
  bool saving_ = false;
  std::optional<std::string> status_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Box* numbers_ = nullptr;
  Gtk::Label* location_line_ = nullptr;
  Gtk::Box statusSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button* saveButton_ = nullptr;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

class VeshPeerProfilePage : public Gtk::Box {
 public:
  using Loader = DiroSocialOperation<DiroSocialProfile, std::string>;
  VeshPeerProfilePage(std::string peerUid, Loader loader);
  ~VeshPeerProfilePage() override;

  bool loading() const { return loading_; }

 private:
  void build();
  void showResult();
  void reload();
  platform::Task<void> read(std::uint64_t generation);

  std::string peerUid_;
  Loader loader_;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  // Nothing yet, a profile, or the failed read.
  std::variant<std::monostate, DiroSocialProfile, std::exception_ptr> result_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button* refresh_ = nullptr;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
