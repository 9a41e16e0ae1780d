#pragma once

// The hub's mail centre and its compose page. The drafts live in the session only and never
// leave the phone: the compose page cannot send and says so. Mail that travels is DIRO Mail's
// (mail_page.h), which shares nothing with these drafts.
//
// VeshMailCenter: a search over the drafts (recipient, subject or body, any letter case), the
// compose button, the Inbox and Drafts segments with their counts (the session never holds a
// received item, so Inbox always counts 0) and the draft cards. VeshComposeMailPage edits one
// draft id from start to end: keeping it twice leaves one card, first in the list.

#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

class VeshMailCenter : public Gtk::Box, public VeshSessionView {
 public:
  VeshMailCenter(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open);
  ~VeshMailCenter() override;
  void sessionChanged() override { rebuild(); }

  bool draftsView() const { return drafts_; }

 private:
  void build();
  void rebuild();
  void rebuildHead();
  // After a tap on a segment, which the head replaces.
  void rebuildSoon() { rebuildSoon_.ask(); }
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  platform::Task<void> compose(std::optional<DiroMailDraft> draft);

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  VeshOpen open_;
  bool drafts_ = false;
  platform::TextEditingController search_;
  std::string query_;
  int matchingItems_ = 0;
  int draftCount_ = 0;
  ui::VectorListModel<DiroMailDraft> shown_;
  Gtk::Box segmentsSlot_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box emptySlot_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  ui::RebuildSoon headSoon_{[this] { rebuildHead(); }};
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

class VeshComposeMailPage : public Gtk::Box {
 public:
  VeshComposeMailPage(VeshSession& session, DiroSocialAdapter adapter, std::optional<DiroMailDraft> draft);
  ~VeshComposeMailPage() override;

  const std::string& draftId() const { return draftId_; }

 private:
  void build();
  void showStatus();
  DiroMailDraft currentDraft() const;
  void keepDraftLocally(const DiroMailDraft& draft);
  platform::Task<void> saveDraft();
  platform::Task<void> send();
  // Settles the subject and the message; false (with the status said) while they still change.
  platform::Task<bool> settle();

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  std::string draftId_;
  platform::TextEditingController recipient_;
  platform::TextEditingController subject_;
  platform::TextEditingController body_;
  std::optional<std::string> status_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  Gtk::Box statusSlot_{Gtk::ORIENTATION_VERTICAL};
  ui::CountListModel noRows_{0};
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
