/*
 * Builds the entry page for a chosen destination and opens single conversations, all over one
 * shared session. An entry page puts a gate around a builder: the gate loads through the adapter,
 * then the builder makes the destination's page with a reference to the session. Opening a
 * conversation reads its summary, checks it, moves it to the front of the session's list and
 * pushes a thread page. The navigator and its entry pages each hold the session by shared pointer,
 * so an entry page can outlast the navigator.
 */
#include <diro/messenger/pages/social_navigator.h>

#include <diro/messenger/pages/contacts_page.h>
#include <diro/messenger/pages/conversations.h>
#include <diro/messenger/pages/profile_pages.h>
#include <diro/messenger/pages/remote_gate.h>
#include <diro/messenger/pages/room_pages.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/social_collaboration_scope.h>
#include <diro/platform/errors.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/widget_watch.h>

namespace diro::messenger {

namespace {

// The navigator's "Recent Chats" page: the conversations list under its own bar.
class RecentChatsPage : public Gtk::Box, public VeshSessionView {
 public:
  RecentChatsPage(VeshSession& session, DiroSocialAdapter adapter, VeshOpen open, platform::Clock& clock)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        scaffold_(*Gtk::make_managed<VeshRoyalScaffold>("vesh-recent-chats")),
        conversations_(std::make_unique<VeshConversations>(session, adapter, std::move(open), clock)) {
    pack_start(scaffold_, Gtk::PACK_EXPAND_WIDGET);
    anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
      // The first anchoring moves the list into the scaffold and leaves conversations_ null, so a
      // later anchoring does nothing.
      if (!conversations_) return;
      scaffold_.applyTheme(*this);
      // Taken before the move, because the scaffold owns the list afterwards and sessionChanged
      // still has to reach it.
      VeshConversations* shown = conversations_.get();
      scaffold_.setParts(&veshAppBar(*this, "Recent Chats", "KAELO ONLINE"), std::move(conversations_));
      conversations_view_ = shown;
    });
  }
  void sessionChanged() override {
    if (conversations_view_) conversations_view_->sessionChanged();
  }

 private:
  VeshRoyalScaffold& scaffold_;
  std::unique_ptr<VeshConversations> conversations_;
  VeshConversations* conversations_view_ = nullptr;
  // Declared last, so it is destroyed before the fields its callback uses.
  platform::Subscription anchoring_;
};

// An entry page: the collaboration scope around the gate, which shows the destination's page
// once the session is filled.
class EntryPage : public Gtk::Box {
 public:
  EntryPage(std::shared_ptr<VeshSession> session, const DiroSocialAdapter& adapter, DiroSocialDestination destination,
            platform::Clock& clock)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        session_(std::move(session)),
        scope_(*this, adapter.collaboration),
        gate_(*session_, adapter.load, builder(adapter, destination, clock), clock) {
    pack_start(gate_, Gtk::PACK_EXPAND_WIDGET);
  }

 private:
  // Runs while gate_ is being constructed, so session_ must be declared before it. The returned
  // builder copies the adapter but only refers to the session and the clock.
  VeshPageBuilder builder(const DiroSocialAdapter& adapter, DiroSocialDestination destination, platform::Clock& clock) {
    VeshSession& session = *session_;
    VeshOpen open = veshOpenFrom(*this);
    return [&session, adapter, destination, open, &clock]() -> std::unique_ptr<Gtk::Widget> {
      switch (destination) {
        case DiroSocialDestination::world:
          return std::make_unique<VeshRoomPage>(session, DiroPublicRoom::world(), adapter, clock);
        case DiroSocialDestination::trending:
          return std::make_unique<VeshTrendingRoomsPage>(session, adapter, open, clock);
        case DiroSocialDestination::recent:
          return std::make_unique<RecentChatsPage>(session, adapter, open, clock);
        case DiroSocialDestination::vadov:
          return std::make_unique<VeshContactsPage>(session, adapter, clock);
        case DiroSocialDestination::profile:
          return std::make_unique<VeshProfilePage>(session, adapter);
      }
      // Each case returns, so only a value outside the enumerators gets here.
      throw ArgumentError("Invalid Online destination.");
    };
  }

  // The session outlives every page of this entry, whatever becomes of the navigator.
  std::shared_ptr<VeshSession> session_;
  DiroSocialCollaborationScope scope_;
  VeshRemoteGate gate_;
};

}  // namespace

// openConversation calls shared_from_this, which throws unless a shared pointer already owns the
// navigator.
std::shared_ptr<DiroSocialDizododav> DiroSocialDizododav::create(DiroSocialAdapter adapter, platform::Clock& clock) {
  return std::shared_ptr<DiroSocialDizododav>(new DiroSocialDizododav(std::move(adapter), clock));
}

DiroSocialDizododav::DiroSocialDizododav(DiroSocialAdapter adapter, platform::Clock& clock)
    : session_(std::make_shared<VeshSession>()), adapter_(std::move(adapter)), clock_(clock) {}

std::unique_ptr<Gtk::Widget> DiroSocialDizododav::page(DiroSocialDestination destination) {
  return std::make_unique<EntryPage>(session_, adapter_, destination, clock_);
}

platform::Task<void> DiroSocialDizododav::openConversation(Gtk::Widget& context, std::string chatId) {
  // Keeps the navigator, and through it the session that the thread page refers to, alive until
  // this coroutine ends.
  const std::shared_ptr<DiroSocialDizododav> self = shared_from_this();
  // The context widget may be destroyed during the read, so only the watch is asked for it
  // afterwards.
  ui::WidgetWatch watch(context);
  const DiroSocialOperation<DiroConversationSummary, std::string> conversation = adapter_.conversation;
  platform::Task<DiroConversationSummary> reading = conversation(chatId);
  DiroConversationSummary summary = co_await reading;
  Gtk::Widget* shown = watch.mounted();
  if (!shown) co_return;
  const bool current = adapter_.collaboration && adapter_.collaboration->isCurrent();
  // The answer must be for the chat asked for, name a peer and arrive while the collaboration is
  // current. Otherwise nothing is stored or pushed.
  if (summary.id != chatId || !summary.peerUid || !current) throw StateError(kNotVerified);
  // Erasing before inserting keeps one entry for each id: opening c in a, b, c gives c, a, b.
  std::erase_if(session_->conversations, [&](const DiroConversationSummary& c) { return c.id == summary.id; });
  session_->conversations.insert(session_->conversations.begin(), summary);
  std::unique_ptr<Gtk::Widget> thread = std::make_unique<VeshThreadPage>(*session_, summary, adapter_, false, clock_);
  platform::Task<void> pushed = veshPush(*shown, std::move(thread));
  co_await pushed;
}

}  // namespace diro::messenger
