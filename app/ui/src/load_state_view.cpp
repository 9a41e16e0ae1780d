/*
 * Switches a stack between a loading indicator, the caller's data widget and an error panel while
 * an asynchronous loader runs. load() starts a new generation on the lifetime and spawns run(),
 * which awaits the loader and reports the outcome through show(). The retry button goes back to
 * load(), so a retry follows the same path as a first load.
 */
#include <diro/ui/load_state_view.h>

#include <diro/ui/keys.h>

#include "kit_style.h"

namespace diro::ui {

LoadStateView::LoadStateView(Gtk::Widget& data, Loader loader, LoadStateOptions options)
    : data_(data), loader_(std::move(loader)), options_(std::move(options)) {
  installKitStyle();
  setKey(*this, options_.key);
  setKey(loading_, options_.key + "-loading");
  setKey(error_, options_.key + "-error");
  setKey(message_, options_.key + "-error-message");
  setKey(retry_, options_.key + "-retry");
  spinner_.set_size_request(32, 32);
  loading_.set_valign(Gtk::ALIGN_CENTER);
  loading_.set_halign(Gtk::ALIGN_CENTER);
  // Without a factory, or when it returns null, the built-in spinner is packed instead.
  if (options_.makeLoadingIndicator) indicator_ = options_.makeLoadingIndicator();
  loading_.pack_start(indicator_ ? *indicator_ : static_cast<Gtk::Widget&>(spinner_), Gtk::PACK_SHRINK);
  message_.set_line_wrap(true);
  message_.set_justify(Gtk::JUSTIFY_CENTER);
  message_.set_max_width_chars(40);
  message_.get_style_context()->add_class("diro-load-error-message");
  retry_.set_label(options_.retryLabel);
  retry_.set_halign(Gtk::ALIGN_CENTER);
  retry_.signal_clicked().connect([this] { load(); });
  error_.set_valign(Gtk::ALIGN_CENTER);
  error_.set_margin_start(24);
  error_.set_margin_end(24);
  error_.pack_start(message_, Gtk::PACK_SHRINK);
  error_.pack_start(retry_, Gtk::PACK_SHRINK);
  add(loading_, "loading");
  add(data_, "data");
  add(error_, "error");
  set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  set_visible_child(loading_);
}

LoadStateView::~LoadStateView() { lifetime_.end(); }

void LoadStateView::load() {
  // A load under way is superseded: its ticket stops holding and its requests are cancelled.
  lifetime_.nextGeneration();
  // Shown before the spawn, so that a run finishing inside spawn() would not have its result
  // overwritten by the loading state.
  show(LoadState::loading);
  lifetime_.spawn(run(), "Loading a page");
}

platform::Task<void> LoadStateView::run() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The loader's own captures must outlive the view while its last wait unwinds.
  Loader loader = loader_;
  std::exception_ptr failure;
  try {
    co_await loader(ticket);
  } catch (...) {
    // Kept rather than handled here, so the ticket check below covers failed loads as well as
    // successful ones.
    failure = std::current_exception();
  }
  // The view is gone or a newer load runs: nothing here is touched.
  if (!ticket.holds()) co_return;
  if (!failure) {
    show(LoadState::data);
    co_return;
  }
  // Set before show(), which copies the sentence into the label and clears it for every state but
  // error.
  errorSentence_ = options_.fixedFailureSentence
                       ? options_.failureSentence
                       : platform::FailureMessages::shared().sentenceFor(failure, options_.failureSentence);
  show(LoadState::error);
}

void LoadStateView::show(LoadState state) {
  state_ = state;
  if (state != LoadState::error) errorSentence_.clear();
  message_.set_text(errorSentence_);
  switch (state) {
    // Idle has no look of its own and shares the loading one.
    case LoadState::idle:
    case LoadState::loading:
      spinner_.start();
      // GtkStack switches only to a child that is itself visible, so each branch shows its child
      // before selecting it.
      loading_.show_all();
      set_visible_child(loading_);
      break;
    case LoadState::data:
      spinner_.stop();
      // show() rather than show_all() leaves alone what the caller has hidden inside the data
      // widget.
      data_.show();
      set_visible_child(data_);
      break;
    case LoadState::error:
      spinner_.stop();
      error_.show_all();
      set_visible_child(error_);
      break;
  }
  // Emitted last, so handlers find the state, text and visible child already updated.
  stateChanged_.emit(state);
}

}  // namespace diro::ui
