#pragma once

// DiroSocialDizododav: the messenger's one entry from the rest of the shell. It pairs the
// account's social adapter with one in-memory session, which every page built through it
// shares. The home builds one when it connects the signed-in account, asks it for entry pages
// by destination, hands it to the messenger program (DiroLiteKaeloOnline) and lets the
// collaboration open conversations through openConversation.
//
// Every entry page stands behind the connecting gate (remote_gate.h) and in the collaboration
// scope of the adapter's collaboration.
//
//   auto dizododav = DiroSocialDizododav::create(online->adapter());
//   navigator.push(dashboard::diroSpiritRoute(dizododav->page(DiroSocialDestination::vadov)));

#include <diro/messenger/social_adapter.h>
#include <diro/messenger/social_navigation.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <gtkmm/widget.h>

#include <memory>
#include <string>

namespace diro::messenger {

class DiroSocialDizododav : public std::enable_shared_from_this<DiroSocialDizododav> {
 public:
  static constexpr const char* kNotVerified = "This private conversation could not be verified.";

  // A new, empty session. `clock` drives the gates' and the pages' refresh timers.
  static std::shared_ptr<DiroSocialDizododav> create(DiroSocialAdapter adapter,
                                                     platform::Clock& clock = platform::systemClock());

  VeshSession& session() const { return *session_; }
  const DiroSocialAdapter& adapter() const { return adapter_; }
  platform::Clock& clock() const { return clock_; }

  // The entry page for `destination`, behind its gate. The pages it opens are pushed onto the
  // navigator that holds it.
  std::unique_ptr<Gtk::Widget> page(DiroSocialDestination destination);

  // Opens the private conversation `chatId` from `context`: reads its summary, and when it is a
  // private conversation of this id and the collaboration is still the signed-in account's,
  // moves it to the top of the session's conversations and pushes its thread, completing when
  // the thread is popped. Nothing happens when `context` went meanwhile; otherwise a
  // StateError kNotVerified.
  platform::Task<void> openConversation(Gtk::Widget& context, std::string chatId);

 private:
  DiroSocialDizododav(DiroSocialAdapter adapter, platform::Clock& clock);

  std::shared_ptr<VeshSession> session_;
  DiroSocialAdapter adapter_;
  platform::Clock& clock_;
};

}  // namespace diro::messenger
