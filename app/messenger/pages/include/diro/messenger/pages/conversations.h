#pragma once

// VeshConversations: the session's private conversations with a search (title or last message,
// any letter case), the "Begin a conversation" action and a card per conversation that opens
// its thread. It keeps no copy of the list: every rebuild reads the session's conversations in
// their order. Beginning asks for a name or address in VeshNewConversationDialog, resolves it
// through the adapter and opens the thread at once; a conversation already listed keeps its
// place.
//
// It is the hub's conversations section and the body of the navigator's "Recent Chats" page.

#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/ui/list_model.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::messenger {

class VeshConversations : public Gtk::Box, public VeshSessionView {
 public:
  VeshConversations(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open,
                    platform::Clock& clock = platform::systemClock());
  ~VeshConversations() override;
  void sessionChanged() override { rebuild(); }

  const std::string& query() const { return query_; }

 private:
  void build();
  void rebuild();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  platform::Task<void> newConversation();
  platform::Task<void> openThread(DiroConversationSummary summary);

  VeshSession& session_;
  DiroSocialAdapter adapter_;
  VeshOpen open_;
  platform::Clock& clock_;
  platform::TextEditingController search_;
  std::string query_;
  ui::VectorListModel<DiroConversationSummary> shown_;
  Gtk::Box emptySlot_{Gtk::ORIENTATION_VERTICAL};
  std::optional<bool> emptyShowsSearch_;
  std::unique_ptr<ui::ListView> list_;
  bool built_ = false;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

// "New conversation": one field for a name or address. Closes with the trimmed text, or with
// nothing when cancelled; an empty field is refused with a sentence and the dialog stays.
class VeshNewConversationDialog : public Gtk::Box {
 public:
  VeshNewConversationDialog();

  static ui::RouteResult show(const Gtk::Widget& context);

 private:
  void createDraft();
  void showValidation();

  platform::TextEditingController name_;
  std::optional<std::string> validation_;
  Gtk::Box validationSlot_{Gtk::ORIENTATION_VERTICAL};
  platform::Subscription typing_;
  platform::Subscription anchoring_;
};

}  // namespace diro::messenger
