/*
 * Keeps the bookmark list, lets the user choose the browser connection and opens the application
 * assistant. Entry methods test whether the action is allowed, then spawn a coroutine on the
 * page's lifetime that shows a dialog or writes a preference and waits for it. The page may close
 * or change hands during a wait, so the coroutines take a ticket first, and those that go on to
 * change the page check it and owned() again after waiting. Picking a bookmark and changing the
 * connection both end in runOpen, with an address in the address field.
 */
#include "remote_browser_state.h"

#include <diro/browser/browser_address.h>
#include <diro/jobs/pages/application_assist_sheet.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>

#include <algorithm>

namespace diro::browser {

namespace {

constexpr const char* kBookmarkNotSaved = "Could not save this bookmark.";

// The bookmark list with `address` added at its end unless it is there, cut to the limit.
std::vector<std::string> withBookmark(std::vector<std::string> list, const std::string& address) {
  // An address already listed keeps its place: with A and B saved, saving A again leaves A, B,
  // while saving C gives A, B, C.
  if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
  if (list.size() > kBookmarkLimit) list.resize(kBookmarkLimit);
  return list;
}

// The dialog of saved bookmarks: one option per address; it closes with the one chosen.
std::unique_ptr<Gtk::Widget> bookmarkChooser(const std::vector<std::string>& bookmarks) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->get_style_context()->add_class("diro-dialog-content");
  column->set_border_width(20);
  ui::setKey(*column, "diro-bookmarks");
  auto& title = ui::wrappingLabel("Bookmarks", "diro-title-large");
  title.get_style_context()->add_class("diro-dialog-title");
  column->pack_start(title, Gtk::PACK_SHRINK);
  // With nothing saved the dialog still opens, holding a hint in place of the options.
  if (bookmarks.empty()) {
    column->pack_start(ui::wrappingLabel("Open a page and choose Save bookmark.", "diro-body-medium"), Gtk::PACK_SHRINK);
    return column;
  }
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    auto* option = Gtk::make_managed<Gtk::Button>();
    auto* text = Gtk::make_managed<Gtk::Label>(bookmarks[i]);
    text->set_xalign(0);
    text->set_line_wrap(true);
    // An address has few word breaks, so a line may also break inside a word; what does not fit in
    // two lines ends in an ellipsis.
    text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    text->set_lines(2);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->set_max_width_chars(40);
    option->add(*text);
    option->get_style_context()->add_class("diro-text");
    ui::setKey(*option, "diro-bookmark-" + std::to_string(i));
    // The handler keeps its own copy of the address, because the list is only borrowed for this
    // call. The route is looked up at the click, when the button is inside the dialog, and the
    // isActive test keeps a further click from closing the route again.
    option->signal_clicked().connect(sound::DiroOsSoundControls::press(*option, [option, chosen = bookmarks[i]] {
      if (ui::Route* route = ui::Route::maybeOf(*option); route && route->isActive()) route->close(chosen);
    }));
    column->pack_start(*option, Gtk::PACK_SHRINK);
  }
  return column;
}

// Passes one request of the assistant sheet to the controller and hands back the reply. The ticket
// and the request are taken by value so that they last across the wait; `owner` serves only for
// comparison and is not followed.
platform::Task<platform::Json> assistAction(platform::LifetimeTicket ticket, DiroRemoteBrowserPage::State* state,
                                            const OstrelBrowserController* owner, platform::OrderedJson request) {
  // The sheet may outlive the session it was opened over; it then reaches no other one.
  if (!ticket.holds() || !state->controller || state->controller.get() != owner) {
    throw StateError("Browser not ready");
  }
  platform::Task<platform::Json> acting = state->controller->applicationAction(std::move(request));
  platform::Json reply = co_await std::move(acting);
  co_return reply;
}

}  // namespace

// ---- bookmarks ------------------------------------------------------------------------------

void DiroRemoteBrowserPage::State::loadBookmarks() {
  std::optional<std::vector<std::string>> stored;
  try {
    stored = preferences.getStringList(bookmarkKey());
  } catch (const std::exception&) {
    return;  // an unreadable store leaves the list as it was
  }
  if (!owned()) return;
  std::vector<std::string> kept;
  for (const std::string& entry : stored.value_or(std::vector<std::string>{})) {
    // The limit counts the entries kept, not those read, so a refused address takes no place from
    // a later one.
    if (kept.size() == kBookmarkLimit) break;
    // Stored text passes the same test as an address being saved in bookmark(), so the list offers
    // nothing that saving would refuse.
    if (allowsPublicBrowserUrl(entry)) kept.push_back(entry);
  }
  bookmarks = std::move(kept);
}

void DiroRemoteBrowserPage::State::bookmark() {
  // The order of the tests matters: the controller and its optional address are each known to
  // exist before they are followed.
  if (!owned() || !controller || !controller->url() || !allowsPublicBrowserUrl(*controller->url())) return;
  lifetime.spawn(runBookmark(*controller->url()), "saving a bookmark");
}

// Writes the longer list first and takes it into `bookmarks` only when the store reports success,
// so a failed write leaves the shown list as it was. The address comes by value, since the
// coroutine goes on after its caller has returned.
platform::Task<void> DiroRemoteBrowserPage::State::runBookmark(std::string saved) {
  platform::LifetimeTicket ticket = lifetime.ticket();
  bool failed = false;
  try {
    std::vector<std::string> next = withBookmark(bookmarks, saved);
    platform::PreferenceValue<std::vector<std::string>> stored(preferences, bookmarkKey(), {});
    platform::PreferenceWrite writing = stored.set(next);
    const bool written = co_await writing;
    ticket.check();  // before anything of the page: it may have closed during the write
    if (!written) co_return;  // the store did not write: nothing changes
    if (!owned()) co_return;
    bookmarks = std::move(next);
    redraw();
    // The shared pointer is copied so that the object stays alive during the wait, even if the
    // page lets go of its own reference.
    if (std::shared_ptr<SurferController> surfer = surferController) {
      platform::Task<void> marking = surfer->setBookmarked(saved);
      co_await std::move(marking);
      ticket.check();
    }
  } catch (const platform::GuardLost&) {
    // Passed on, so that the handler below does not turn the end of the page into a failed save.
    throw;
  } catch (...) {
    // Only noted here; the message needs the page, so it waits for the ticket check below.
    failed = true;
  }
  ticket.check();
  if (failed) {
    ui::showSnackBar(page, {.message = kBookmarkNotSaved, .duration = std::chrono::milliseconds(4000),
                            .key = "diro-bookmark-failure"});
  }
}

void DiroRemoteBrowserPage::State::showBookmarks() {
  lifetime.spawn(runShowBookmarks(), "choosing a bookmark");
}

platform::Task<void> DiroRemoteBrowserPage::State::runShowBookmarks() {
  platform::LifetimeTicket ticket = lifetime.ticket();
  ui::RouteResult chosen = ui::showDialog(page, bookmarkChooser(bookmarks), {.key = "diro-bookmarks-dialog"});
  // The option closes the dialog with a std::string, so the answer is read as the same type. An
  // empty answer leaves the page as it is.
  std::optional<std::string> picked = co_await chosen.as<std::string>();
  ticket.check();
  if (!picked || !owned()) co_return;
  address.setText(*picked);
  platform::Task<void> opening = runOpen(false);
  co_await std::move(opening);
}

// ---- the browser connection -----------------------------------------------------------------

void DiroRemoteBrowserPage::State::hostSettings() {
  if (!owned() || connecting || oauthMode()) return;
  lifetime.spawn(runHostSettings(), "choosing the browser connection");
}

platform::Task<void> DiroRemoteBrowserPage::State::runHostSettings() {
  platform::LifetimeTicket ticket = lifetime.ticket();
  // Shared with this coroutine, so the pasted text can still be read once the dialog has closed.
  auto setup = std::make_shared<platform::TextEditingController>();
  auto field = std::make_unique<ui::MultilineTextField>(
      *setup, ui::TextFieldOptions{.key = "diro-host-setup",
                                   .label = "Paste Phone Setup from " + options.settings.hostProgram,
                                   .keyboardType = ui::KeyboardType{ui::KeyboardKind::multiline},
                                   .autocorrect = false,
                                   .enableSuggestions = false,
                                   .minLines = 4,
                                   .maxLines = 8});
  ui::RouteResult answered = ui::showAlertDialog(
      page,
      ui::AlertDialog{.title = "MacBook browser",
                      .content = std::move(field),
                      .actions = {{.label = "Cancel", .key = "diro-host-cancel"},
                                  {.label = "Use cloud", .value = std::string("cloud"), .key = "diro-host-cloud"},
                                  {.label = "Use MacBook", .value = std::string("mac"), .key = "diro-host-mac",
                                   .filled = true}},
                      .scrollable = true},
      {.key = "diro-host-dialog"});
  // Cancel carries no value and so ends as an empty choice; the other buttons give "cloud" or
  // "mac".
  std::optional<std::string> choice = co_await answered.as<std::string>();
  ticket.check();
  const std::string pasted = setup->text();
  setup.reset();
  if (!choice || !owned()) co_return;
  std::optional<std::string> failure;
  try {
    if (*choice == "mac") {
      std::optional<accounts::DiroBrowserHostProfile> profile;
      try {
        profile = accounts::DiroBrowserHostProfile::parse(pasted);
      } catch (const std::exception&) {
        // Whatever the parser reports is replaced by one readable sentence, which the outer
        // handler puts into pageError.
        throw FormatError(hostSetupSentence());
      }
      auto text = std::make_unique<Gtk::Label>(profile->origin() + "\n\nCompare this fingerprint with your Mac:\n" +
                                               profile->fingerprint());
      text->set_selectable(true);
      text->set_line_wrap(true);
      text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      text->set_xalign(0);
      ui::setKey(*text, "diro-host-fingerprint");
      ui::RouteResult confirmed = ui::showAlertDialog(
          page,
          ui::AlertDialog{.title = "Confirm your MacBook",
                          .content = std::move(text),
                          .actions = {{.label = "Cancel", .value = false, .key = "diro-host-confirm-cancel"},
                                      {.label = "Connect", .value = true, .key = "diro-host-connect", .filled = true}}},
          {.key = "diro-host-confirm"});
      std::optional<bool> yes = co_await confirmed.as<bool>();
      ticket.check();
      // A dismissed dialog counts as a refusal: nothing is saved and the present connection stays.
      if (!yes.value_or(false) || !owned()) co_return;
      platform::Task<void> saving = hostPreferences.save(accountScope, *profile);
      co_await std::move(saving);
      ticket.check();
    } else {
      hostPreferences.clear(accountScope);
    }
    if (!owned()) co_return;
    // Both choices arrive here. Scrolling is cancelled while the controller is still attached,
    // because cancelScroll() also cancels what the controller has pending. The controller is then
    // detached before the wait, so nothing else on the page picks it up while it closes.
    cancelScroll();
    platform::Task<void> closing = closeDetached(detachController());
    redraw();
    co_await std::move(closing);
    ticket.check();
    if (!owned()) co_return;
    pageError.reset();
    redraw();
    // A blank address leaves nothing to open, so the new choice waits for the next page.
    if (!platform::diroTrimmedText(address.text()).empty()) {
      platform::Task<void> opening = runOpen(false);
      co_await std::move(opening);
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = kConnectionUnavailable;
  }
  ticket.check();
  // The failure is shown on the page itself, and only if the page is still owned after the waits.
  if (failure && owned()) {
    pageError = std::move(failure);
    redraw();
  }
}

// ---- the application assistant ---------------------------------------------------------------

void DiroRemoteBrowserPage::State::applicationAssistant() {
  if (!ready() || !options.applicationAssist || !controller || !options.applicationAssist->isCurrent()) return;
  cancelScroll();
  lifetime.spawn(runApplicationAssistant(), "the application assistant");
}

platform::Task<void> DiroRemoteBrowserPage::State::runApplicationAssistant() {
  platform::LifetimeTicket ticket = lifetime.ticket();
  auto sheet = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // A width of -1 sets no request; the height is nine tenths of the window's, so 800 gives 720.
  sheet->set_size_request(-1, static_cast<int>(ui::MediaQuery::of(page).height * 0.9));
  // Marks the session the sheet belongs to. assistAction compares it at each request, so after
  // runHostSettings has detached the controller the sheet gets an error instead of another
  // session.
  const OstrelBrowserController* owner = controller.get();
  auto* assistant = Gtk::make_managed<jobs::DiroApplicationAssistSheet>(
      *options.applicationAssist,
      [ticket, this, owner](platform::OrderedJson request) {
        return assistAction(ticket, this, owner, std::move(request));
      },
      auth);
  sheet->pack_start(*assistant, Gtk::PACK_EXPAND_WIDGET);
  ui::RouteResult closed =
      ui::showModalBottomSheet(page, std::move(sheet), {.key = "diro-application-assistant", .isScrollControlled = true});
  co_await closed;
}

}  // namespace diro::browser
