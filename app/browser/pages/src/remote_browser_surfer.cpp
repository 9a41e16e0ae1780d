/*
 * Recommends websites, lists them and opens a chosen one in the screen's browser session.
 * recommend() and surf() each raise surferGeneration and spawn a coroutine, which obtains the
 * controller from getSurfer(), built on first use. A chosen website waits in pendingSurferSite
 * while the browser opens it. observeSurferNavigation(), called from changed(), then either has it
 * recorded once the page is there or releases it on an error; a timer and the user's own input can
 * release it as well. A failed request closes the Dodure session, so the next tap builds a new
 * one.
 */
#include "remote_browser_state.h"

#include <diro/browser/browser_address.h>
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/platform/errors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>

#include <glib.h>
#include <gtkmm/image.h>

namespace diro::browser {

namespace {

constexpr const char* kFindFailed = "Could not find your websites. Tap Dodure to try again.";
constexpr const char* kOpenFailed = "Could not open a website. Tap Dodure to try again.";
constexpr const char* kNotLoaded = "Website has not loaded. Tap Dodure to try again.";
constexpr const char* kDidNotLoad = "Website did not load. Tap Dodure to try again.";
constexpr const char* kNotSaved = "Could not save this website. Tap Dodure to try again.";

// Shortens the address for the list; one that does not parse is shown in full.
std::string hostOf(const std::string& address) {
  const std::optional<BrowserAddress> parsed = BrowserAddress::parse(address);
  return parsed ? parsed->host : address;
}

}  // namespace

void DiroRemoteBrowserPage::State::surferLog(const std::string& line) const {
  if (options.dependencies.surfer.log) {
    options.dependencies.surfer.log(line);
  } else {
    // The line is passed as an argument to "%s", so a percent sign in it is not read as a format.
    g_message("%s", line.c_str());
  }
}

void DiroRemoteBrowserPage::State::logSurferBrowserFailure(std::optional<std::string> code) const {
  // An absent code is looked up as "unknown". The log receives the code that fromCode() gives
  // back, not the argument itself.
  surferLog("DIRO_SURFER browser_failure code=" + OstrelBrowserFailure::fromCode(code.value_or("unknown")).code());
}

// ---- the session ----------------------------------------------------------------------------

std::shared_ptr<SurferController> DiroRemoteBrowserPage::State::getSurfer() {
  // The outcome is kept whether it is a controller or an exception. A second call returns the same
  // controller or throws the same failure without building anything.
  if (!surferCreation) {
    SurferCreation made;
    try {
      made.controller = createSurfer();
    } catch (...) {
      made.failure = std::current_exception();
    }
    // Stored only after the attempt has finished, so it does not exist half-filled. Objects left
    // in surferClient or localContext by a failed attempt are closed by closeSurfer().
    surferCreation = std::move(made);
  }
  if (surferCreation->failure) std::rethrow_exception(surferCreation->failure);
  return surferCreation->controller;
}

std::shared_ptr<SurferController> DiroRemoteBrowserPage::State::createSurfer() {
  surferLog("DIRO_SURFER session_start");
  try {
    std::shared_ptr<SurferController> made = initializeSurfer();
    surferLog("DIRO_SURFER session_ready");
    return made;
  } catch (...) {
    // Only the kind of failure is logged here; the exception goes on to getSurfer(), which stores
    // it.
    surferLog("DIRO_SURFER session_failure type=" + surferFailureKind(std::current_exception()));
    throw;
  }
}

std::shared_ptr<SurferController> DiroRemoteBrowserPage::State::initializeSurfer() {
  if (!owned()) throw StateError("Sign in to use Dodure.");
  auto session = auth;
  // The callback has to return a string, so a signed-out account is passed as an empty one.
  localContext = std::make_shared<devices::OstrelLocalContext>(
      [session] { return session->uid().value_or(""); }, accountScope, options.dependencies.localContext);
  // Held weakly, so the client's callback cannot keep the context alive after closeSurfer() has
  // dropped it.
  std::weak_ptr<devices::OstrelLocalContext> context = localContext;
  const std::string scope = accountScope;
  surferClient = std::make_shared<SurferClient>(
      [context](std::string question) -> platform::Task<platform::Json> {
        // The strong reference lives in the coroutine and keeps the context in place until the
        // answer has arrived.
        std::shared_ptr<devices::OstrelLocalContext> held = context.lock();
        if (!held) throw StateError("Local corpus session ended.");
        platform::Task<platform::OrderedJson> asking = held->selectSurfer(std::move(question));
        platform::OrderedJson reply = co_await std::move(asking);
        // The two JSON types are bridged through text: the ordered reply is written out and parsed
        // again as the type the client expects.
        co_return platform::Json::parse(reply.dump());
      },
      [session] { return session->uid(); }, scope, [session, scope] { return session->requireIdTokenForUid(scope); },
      options.dependencies.surfer);
  std::shared_ptr<SurferFileStore> store = SurferFileStore::forOwner(scope, options.dependencies.surferDataHome);
  std::weak_ptr<SurferClient> client = surferClient;
  auto made = std::make_shared<SurferController>(
      [client](std::vector<SurferEntryRef> entries) -> platform::Task<std::vector<SurferSiteRef>> {
        // Same pattern as for the context: weak in the callback, strong for the length of one
        // request.
        std::shared_ptr<SurferClient> held = client.lock();
        if (!held) throw StateError("Dodure session ended.");
        platform::Task<std::vector<SurferSiteRef>> asking = held->discover(std::move(entries));
        std::vector<SurferSiteRef> sites = co_await std::move(asking);
        co_return sites;
      },
      [session] { return session->uid(); }, scope, store, &clock);
  if (!owned()) {
    // The new controller is not yet in surferController, so closeSurfer() could not find it and it
    // has to be disposed of here.
    made->dispose();
    throw StateError("Dodure session ended.");
  }
  surferController = made;
  surferChanges = made->listen([this] {
    if (owned()) redraw();
  });
  return made;
}

void DiroRemoteBrowserPage::State::closeSurfer() {
  // Raised first, so that requests still suspended are already outdated when the objects below
  // disappear.
  ++surferGeneration;
  navigationTimer.cancel();
  pendingSurferSite.reset();
  // Listening ends before dispose(), so the controller's last notifications do not ask for a
  // redraw.
  surferChanges = {};
  if (surferController) surferController->dispose();
  surferController.reset();
  // Forgets the outcome, including a stored failure. Without this, getSurfer() would return the
  // disposed controller or repeat the old error.
  surferCreation.reset();
  // The order runs from the user to the used: controller, then client, then the context the client
  // asks.
  if (surferClient) surferClient->close();
  surferClient.reset();
  if (localContext) localContext->close();
  localContext.reset();
}

// ---- the button and the list ----------------------------------------------------------------

bool DiroRemoteBrowserPage::State::surferButtonEnabled() const {
  // A website still loading and the recording of an opened one count as busy too, so a new request
  // cannot overlap with them.
  return owned() && !surferBusy && !surfing && !connecting && !pendingSurferSite && !marking;
}

std::optional<std::string> DiroRemoteBrowserPage::State::surferLine() const {
  // The screen's own message comes first, then a failure the controller met while discovering
  // websites; with neither there is no line to show.
  if (surferMessage) return surferMessage;
  if (surferController && surferController->discoveryFailure()) return std::string(kOpenFailed);
  return std::nullopt;
}

std::unique_ptr<Gtk::Widget> DiroRemoteBrowserPage::State::buildRecommendationList() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto& title = ui::wrappingLabel("Websites for you", "diro-title-large");
  ui::setOwnLook(title, "font-weight: 600;");
  header->pack_start(title, Gtk::PACK_SHRINK);
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(
      dashboard::DiroAlephLoader::Options{.size = 88, .color = 0xFFD8B560, .label = "Finding your websites"});
  ui::setKey(*loader, "diro-surfer-loading");
  loader->set_halign(Gtk::ALIGN_CENTER);
  // Keeps the show_all_children() call below from revealing the loader. refreshRecommendations()
  // shows it while a list is being prepared.
  loader->set_no_show_all(true);
  header->pack_start(*loader, Gtk::PACK_SHRINK);
  auto& loading = ui::wrappingLabel("Finding your websites", "diro-body-medium");
  loading.set_halign(Gtk::ALIGN_CENTER);
  loading.set_no_show_all(true);
  header->pack_start(loading, Gtk::PACK_SHRINK);
  // Plain pointers into the header, which is handed to the list below; they are valid as long as
  // that list exists.
  surferLoader = loader;
  surferLoadingLine = &loading;
  header->show_all_children();
  auto list = std::make_unique<ui::ListView>(
      surferRows, [this](int index) { return buildSurferRow(index); },
      ui::ListViewOptions{.header = std::move(header), .rowSpacing = 8, .padding = {16, 16, 16, 16}});
  // Borrowed from the returned widget. The caller becomes its owner and must keep it while this
  // pointer is in use.
  recommendationList = list.get();
  ui::setKey(*list, "diro-surfer-recommendations");
  return list;
}

std::unique_ptr<Gtk::Widget> DiroRemoteBrowserPage::State::buildSurferRow(int index) {
  const SurferRow& row = surferRows.at(index);
  // A row without an entry is the "Next list" button, so the website must not be read before this
  // test.
  if (!row.entry) {
    auto button = std::make_unique<Gtk::Button>();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->pack_start(*Gtk::make_managed<Gtk::Image>("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>("Next list"), Gtk::PACK_SHRINK);
    button->add(*content);
    button->get_style_context()->add_class("diro-outlined");
    button->set_halign(Gtk::ALIGN_CENTER);
    button->set_sensitive(!row.disabled);
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [this] { recommend(true); }));
    button->show_all();
    return button;
  }
  const SurferSiteRef site = row.entry->site();
  auto line = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* open = Gtk::make_managed<Gtk::Button>();
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->pack_start(ui::wrappingLabel(site->title(), "diro-title-medium"), Gtk::PACK_SHRINK);
  text->pack_start(ui::wrappingLabel(site->why() + "\n" + hostOf(site->url()), "diro-body-medium"), Gtk::PACK_SHRINK);
  open->add(*text);
  open->get_style_context()->add_class("diro-text");
  open->set_sensitive(!row.disabled);
  ui::setKey(*open, "surfer-open-" + site->urlHash());
  // Captures the address by value instead of the row, because the rows can be replaced while this
  // button still exists.
  open->signal_clicked().connect(sound::DiroOsSoundControls::press(*open, [this, url = site->url()] { surf(url); }));
  line->pack_start(*open, Gtk::PACK_EXPAND_WIDGET);
  auto* skip = Gtk::make_managed<Gtk::Button>();
  skip->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  skip->set_tooltip_text("Skip " + site->title());
  // The button shows only an icon, so assistive technology needs the name in words.
  if (auto accessible = skip->get_accessible()) accessible->set_name("Skip " + site->title());
  skip->get_style_context()->add_class("diro-icon");
  skip->set_valign(Gtk::ALIGN_CENTER);
  skip->set_sensitive(!row.disabled);
  ui::setKey(*skip, "surfer-skip-" + site->urlHash());
  skip->signal_clicked().connect(
      sound::DiroOsSoundControls::press(*skip, [this, url = site->url()] { recommend(false, url); }));
  line->pack_start(*skip, Gtk::PACK_SHRINK);
  line->show_all();
  return line;
}

void DiroRemoteBrowserPage::State::refreshRecommendations() {
  std::vector<SurferRow> rows;
  const bool disabled = surferBusy || surfing;
  if (surferController) {
    for (const SurferEntryRef& entry : surferController->freshEntries()) rows.push_back({entry, disabled});
  }
  // Added last even when there is no controller or no fresh website, so the list is not empty and
  // another batch can be asked for.
  rows.push_back({nullptr, disabled});
  surferRows.assign(std::move(rows));
  surferLoader->set_visible(surferBusy);
  surferLoadingLine->set_visible(surferBusy);
}

// ---- recommending and opening -------------------------------------------------------------

void DiroRemoteBrowserPage::State::recommend(bool nextBatch, std::optional<std::string> skip) {
  // Checked here as well as in the button state, because the list rows call this directly.
  if (!owned() || surferBusy || surfing || pendingSurferSite || marking) return;
  // A controller whose discovery failed is not used again. This must come before the number is
  // taken, since closing raises it too: from 7, the close gives 8 and this request gets 9. The
  // other way round, the request would be outdated before it began.
  if (surferController && surferController->discoveryFailure()) closeSurfer();
  const std::int64_t generation = ++surferGeneration;
  recommendationsShown = true;
  // Set before the coroutine is spawned, so a quick second tap is already refused.
  surferBusy = true;
  surferMessage.reset();
  redraw();
  lifetime.spawn(runRecommend(generation, nextBatch, std::move(skip)), "Dodure recommendations");
}

platform::Task<void> DiroRemoteBrowserPage::State::runRecommend(std::int64_t generation, bool nextBatch,
                                                                std::optional<std::string> skip) {
  platform::LifetimeTicket ticket = lifetime.ticket();
  std::optional<std::string> failure;
  try {
    // Inside the try block, because creation may fail or an earlier failure may be thrown again.
    std::shared_ptr<SurferController> surfer = getSurfer();
    if (owned() && generation == surferGeneration) {
      if (skip || nextBatch) {
        // An empty skip, which is what "Next list" passes, discards without naming a website. The
        // new recommendations are prepared only after this has finished.
        platform::Task<void> skipping = surfer->discard(skip);
        co_await std::move(skipping);
        ticket.check();
      }
      if (owned() && generation == surferGeneration) {
        platform::Task<void> preparing = surfer->recommendations();
        co_await std::move(preparing);
        ticket.check();
      }
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const SurferHistoryCapacityFailure& capacity) {
    // The text of a capacity failure is shown as it is; other failures get one general sentence.
    failure = capacity.what();
  } catch (...) {
    failure = kFindFailed;
  }
  ticket.check();
  // A request that has been overtaken reports nothing and must not close the session its successor
  // is using. The test has to precede closeSurfer(), which raises the number itself.
  if (failure && owned() && generation == surferGeneration) {
    closeSurfer();
    surferMessage = std::move(failure);
  }
  // Cleared even for an overtaken request: recommend() refuses while the flag is set, so it can
  // only belong to this run.
  surferBusy = false;
  redraw();
}

void DiroRemoteBrowserPage::State::surf(std::string site) {
  if (!owned() || surfing || connecting || pendingSurferSite || marking) return;
  if (surferController && surferController->discoveryFailure()) closeSurfer();
  // Taken after the possible close above, for the same reason as in recommend().
  const std::int64_t generation = ++surferGeneration;
  surfing = true;
  surferMessage.reset();
  redraw();
  lifetime.spawn(runSurf(generation, std::move(site)), "opening a Dodure website");
}

platform::Task<void> DiroRemoteBrowserPage::State::runSurf(std::int64_t generation, std::string site) {
  platform::LifetimeTicket ticket = lifetime.ticket();
  std::exception_ptr failure;
  try {
    std::shared_ptr<SurferController> surfer = getSurfer();
    if (owned() && generation == surferGeneration) {
      platform::Task<SurferSiteRef> choosing = surfer->next(site);
      SurferSiteRef chosen = co_await std::move(choosing);
      ticket.check();
      // The choice arrived too late, so the controller is told to let go of it instead of holding
      // a website nobody will open.
      if (!owned() || generation != surferGeneration) {
        surfer->release();
      } else if (chosen) {
        // Set before the opening, because the controller may report the page as loaded or failed
        // while runOpen() is still suspended. If nothing was chosen, this branch is skipped and
        // only surfing is cleared.
        pendingSurferSite = chosen;
        address.setText(chosen->url());
        surferLog("DIRO_SURFER browser_open_start");
        // Awaited directly rather than through open(), so the result can be examined below. The
        // true keeps runOpen() from releasing this website and raising the generation.
        platform::Task<void> opening = runOpen(true);
        co_await std::move(opening);
        ticket.check();
        // If the controller reported an error during the opening, observeSurferNavigation() has
        // already released the website and set its message. The number has then moved on, and the
        // failure is not reported twice.
        if (owned() && generation == surferGeneration) {
          // runOpen() does not throw for a failed opening but leaves its text in pageError, so the
          // failure is turned into an exception here.
          if (pageError || (controller && controller->errorMessage())) {
            std::optional<std::string> code;
            if (controller && controller->failure()) code = controller->failure()->code();
            logSurferBrowserFailure(code);
            throw StateError("Could not open the Dodure website.");
          }
          surferLog("DIRO_SURFER browser_open_ready");
          // The page may already have loaded during the opening, and its website has then gone on
          // to be recorded. Starting the timer would report a timeout for a page that is there.
          if (pendingSurferSite) {
            navigationTimer = clock.startTimer(kSurferPageWait, [this] {
              if (!owned()) return;
              logSurferBrowserFailure("page_load_timeout");
              // Released before the message is set; the timer's text then remains as the outcome
              // of this attempt.
              releaseSurferNavigation();
              surferMessage = kNotLoaded;
              redraw();
            });
          }
        }
      }
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    // Kept for after the handler, where its kind is logged and it is thrown once more to choose
    // the message.
    failure = std::current_exception();
  }
  ticket.check();
  if (failure && owned() && generation == surferGeneration) {
    surferLog("DIRO_SURFER tap_failure type=" + surferFailureKind(failure));
    // Also clears the waiting website and its timer, so neither can act on this failed attempt
    // later.
    closeSurfer();
    try {
      std::rethrow_exception(failure);
    } catch (const SurferHistoryCapacityFailure& capacity) {
      surferMessage = capacity.what();
    } catch (...) {
      surferMessage = kOpenFailed;
    }
  }
  // Cleared whatever the outcome, since surf() does not start a second run while it is set.
  surfing = false;
  redraw();
}

void DiroRemoteBrowserPage::State::releaseSurferNavigation() {
  // Makes a runSurf() that is still suspended stop after its await, instead of starting a timer or
  // showing an error for a website that was given up.
  ++surferGeneration;
  navigationTimer.cancel();
  pendingSurferSite.reset();
  if (surferController) surferController->release();
}

void DiroRemoteBrowserPage::State::observeSurferNavigation() {
  // Runs on each controller notification handled by changed(). marking keeps further notifications
  // from recording the same website twice.
  if (!pendingSurferSite || !controller || marking) return;
  if (controller->errorMessage()) {
    std::optional<std::string> code;
    if (controller->failure()) code = controller->failure()->code();
    logSurferBrowserFailure(code);
    // No redraw is asked for here, because changed() does so after this call.
    releaseSurferNavigation();
    surferMessage = kDidNotLoad;
    return;
  }
  // A picture alone is not enough, as it may still show the previous page. Loading must have
  // ended, an address must be known and the controller must confirm the frame for this navigation.
  if (controller->frame() && !controller->loading() && controller->url() && controller->navigationFrameReady()) {
    surferLog("DIRO_SURFER browser_first_frame");
    navigationTimer.cancel();
    pendingSurferSite.reset();
    // Set together with clearing the waiting website, so surferButtonEnabled() stays false without
    // a gap until the recording ends.
    marking = true;
    markSurferOpened(surferController);
  }
}

void DiroRemoteBrowserPage::State::markSurferOpened(std::shared_ptr<SurferController> surfer) {
  lifetime.spawn(runMarkSurferOpened(std::move(surfer)), "recording a Dodure website");
}

platform::Task<void> DiroRemoteBrowserPage::State::runMarkSurferOpened(std::shared_ptr<SurferController> surfer) {
  platform::LifetimeTicket ticket = lifetime.ticket();
  bool failed = false;
  try {
    // The controller may have been closed before the recording began; that is treated like a
    // failed recording.
    if (!surfer) throw StateError("Dodure session ended.");
    platform::Task<void> recording = surfer->markOpened();
    co_await std::move(recording);
  } catch (...) {
    failed = true;
  }
  // The handler above catches everything, so the end of the screen shows up only here. Nothing of
  // the state may be touched after it.
  if (!ticket.holds()) co_return;
  if (failed) {
    // Uses the controller passed in, which need not be the one in surferController any more.
    if (surfer) surfer->release();
    if (owned()) surferMessage = kNotSaved;
  }
  // Cleared after success and failure alike; otherwise no further recommendation could start.
  marking = false;
  redraw();
}

}  // namespace diro::browser
