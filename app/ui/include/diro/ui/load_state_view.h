#pragma once

// LoadStateView: the three faces of a page part that fetches: a spinner while it loads, the
// data once it is there, or one whole sentence with a retry button when it failed. The
// sentence comes from the application's failure table (platform::FailureMessages), so a
// failure of a backend client reads the same on every page; failures the table does not know
// show the page's own sentence.
//
// The load runs under the view's lifetime: when the view goes (its page closed) or a newer
// load starts, the ticket the loader was given stops holding and its token cancels the
// requests it started, so nothing is left running on the wire.
//
//   Gtk::Box rooms;                                    // the data part, filled by the loader
//   LoadStateView view{rooms, [this](const platform::LifetimeTicket& ticket) -> Task<void> {
//     HttpRequest request = HttpRequest::get(url);
//     request.cancel = ticket.token();
//     HttpResponse reply = co_await http.send(std::move(request));
//     ticket.check();
//     showRooms(reply);                                // throw for a reply that is no data
//   }, {.failureSentence = "The rooms could not load."}};
//   view.load();

#include <diro/platform/failure_messages.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::ui {

struct LoadStateOptions {
  // The view's key; its parts: "<key>-loading" (the spinner), "<key>-error" (the failure
  // face), "<key>-error-message" (its sentence) and "<key>-retry".
  std::string key = "load-state";
  // The sentence of a failure the failure table does not know.
  std::string failureSentence = platform::kGenericFailureSentence;
  // Every failure shows `failureSentence`, whatever the failure table says (for pages whose
  // failure reads the same whatever went wrong).
  bool fixedFailureSentence = false;
  std::string retryLabel = "Try again";
  // Makes what stands centred in the view while it loads (a page's own emblem), once, when
  // the view is built; none: a spinner.
  std::function<std::unique_ptr<Gtk::Widget>()> makeLoadingIndicator;
};

enum class LoadState { idle, loading, data, error };

class LoadStateView : public Gtk::Stack {
 public:
  // Fills the data part, or throws. It must pass the ticket's token to what it waits for and
  // check the ticket after every wait before it touches the page.
  using Loader = std::function<platform::Task<void>(const platform::LifetimeTicket&)>;

  LoadStateView(Gtk::Widget& data, Loader loader, LoadStateOptions options = {});
  ~LoadStateView() override;

  // Starts a load (again): the spinner shows; a load still running is cancelled.
  void load();

  LoadState state() const { return state_; }
  // The sentence shown while the state is `error`.
  const std::string& errorSentence() const { return errorSentence_; }
  // The failure face's retry button (a page adds its press sound to it).
  Gtk::Button& retryButton() { return retry_; }
  // Emitted after each change of state.
  platform::Signal<LoadState>& stateChanged() { return stateChanged_; }

 private:
  platform::Task<void> run();
  void show(LoadState state);

  Gtk::Widget& data_;
  Loader loader_;
  LoadStateOptions options_;
  LoadState state_ = LoadState::idle;
  std::string errorSentence_;
  Gtk::Box loading_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner spinner_;
  std::unique_ptr<Gtk::Widget> indicator_;
  Gtk::Box error_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label message_;
  Gtk::Button retry_;
  platform::Signal<LoadState> stateChanged_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::ui
