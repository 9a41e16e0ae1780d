/*
 * Shows a page that records voice, lists the saved recordings and plays them back. Button presses,
 * player changes, app lifecycle changes and a periodic watch update shared flags such as
 * recording_, busy_ and loading_, and refresh() turns those flags into widgets and tells the rows
 * to update. Recording and listing run as coroutines that take a ticket from a generation counter.
 * After a wait they consult the ticket before writing to the page, so a newer operation or the
 * page's end overtakes them. Sounds played by the OS sound engine during a capture are handed to
 * the recorder with their offset from its start.
 */
#include <diro/sound/voice_recorder_page.h>

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <glib.h>
#include <glibmm/main.h>

#include <cxxabi.h>

#include <filesystem>
#include <typeinfo>

namespace diro::sound {
namespace {

using dashboard::DiroDashPalette;
using ui::Argb;
using ui::WidgetState;

constexpr double kTabletMaxWidth = 1040;
constexpr double kTabletMaxHeight = 780;
constexpr int kRecordButtonSize = 112;
constexpr int kRecordIconSize = 54;
constexpr int kRowIconSize = 24;
constexpr int kListenIconSize = 22;
constexpr int kBodyInset = 16;
constexpr Argb kRecordingRed = 0xFFC62828;
constexpr Argb kLoaderGold = 0xFFD8B560;

// The line goes through "%s" because it may hold a percent sign, which g_debug would otherwise
// read as a format directive.
void log(const std::string& line) { g_debug("%s", line.c_str()); }

constexpr const char* kStarting = "Starting to record.";

// Stops a capture nobody waits for any more; its failure has nobody to tell.
platform::Task<void> stopUnattended(std::shared_ptr<DiroLinuxAudioRecorder> recorder) {
  // The recorder arrives as a shared pointer by value, so this coroutine's frame keeps it alive
  // until the stop has ended, even when the page that owned it is gone.
  try {
    co_await recorder->stop();
  } catch (const std::exception&) {
  }
}

// Because std::exception is polymorphic, typeid gives the type that was thrown: a
// std::runtime_error caught as std::exception is still named as such. The demangled text is
// allocated with malloc, so it is copied into `name` before it is freed. If demangling fails the
// mangled name is used, and freeing the null pointer does nothing.
std::string typeNameOf(const std::exception& failure) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(failure).name();
  std::free(demangled);
  return name;
}

// The palette of the presentation or theme in scope, else the materials' default.
DiroDashPalette paletteOf(const Gtk::Widget& widget) { return dashboard::diroDashMaterialTheme(widget).palette(); }

// The label is managed, so the container it is added to owns it; callers must add it to one and
// may keep the address only as long as that container lives.
Gtk::Label& text(const std::string& content, const char* styleClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(content);
  label->set_line_wrap(true);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->get_style_context()->add_class(styleClass);
  return *label;
}

// Shows the glyph `name` in `ink` on `button`. The glyph it holds already is only tinted anew: a
// new one would be styled, looked up and laid out again at every refresh of the page.
void showGlyph(Gtk::Button& button, const char* name, int size, Argb ink) {
  if (auto* shown = dynamic_cast<ui::TintedIcon*>(button.get_child()); shown && shown->iconName() == name) {
    shown->setColour(ink);
    return;
  }
  // A GTK button holds a single child, so the old glyph has to go before the new one is added.
  if (Gtk::Widget* old = button.get_child()) ui::removeAndDestroy(button, *old);
  auto* glyph = Gtk::make_managed<ui::TintedIcon>(name, size, ink);
  button.add(*glyph);
  glyph->show();
}

}  // namespace

// One recording in the list: its name (and "No audio captured" for a header without audio) and
// a trailing play or stop control. Both run the page's listen action.
class DiroVoiceRecorderPage::Row : public Gtk::Box {
 public:
  // Builds the row once from its own copy of the recording. Later changes touch just sensitivity,
  // tooltip, glyph and colours, through update(). The "-empty" label is decided here, so it does
  // not follow a later change of the recording's contents.
  Row(DiroVoiceRecorderPage& page, DiroVoiceRecording recording)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), page_(page), recording_(std::move(recording)) {
    const std::string key = "voice-recording-" + recording_.name;
    ui::setKey(*this, key);
    ui::setKey(open_, key + "-open");
    open_.set_relief(Gtk::RELIEF_NONE);
    open_.set_hexpand(true);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    content->pack_start(icon_, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    name_.set_text(recording_.name);
    name_.set_xalign(0);
    name_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    name_.get_style_context()->add_class("diro-body-large");
    texts->pack_start(name_, Gtk::PACK_SHRINK);
    if (!recording_.holdsAudio()) {
      auto* empty = Gtk::make_managed<Gtk::Label>("No audio captured");
      ui::setKey(*empty, key + "-empty");
      empty->set_xalign(0);
      empty->get_style_context()->add_class("diro-body-small");
      texts->pack_start(*empty, Gtk::PACK_SHRINK);
    }
    content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    open_.add(*content);
    open_.signal_clicked().connect([this] { page_.listen(recording_); });
    pack_start(open_, Gtk::PACK_EXPAND_WIDGET);

    listen_ = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
    ui::setKey(*listen_, key + "-listen");
    listen_->set_size_request(48, 48);
    listen_->set_valign(Gtk::ALIGN_CENTER);
    listen_->signal_clicked().connect([this] { page_.listen(recording_); });
    pack_start(*listen_, Gtk::PACK_SHRINK);
    update();
    show_all();
    // Subscribed last, when listen_ and the other widgets exist, since update() uses them without
    // a check.
    changes_ = page_.rowsChanged_.subscribe([this] { update(); });
  }

 private:
  void update() {
    // The palette is read from the page rather than from the row: the constructor calls update()
    // before the row has been put into the list, when the row has no ancestors to take a theme
    // from.
    const DiroDashPalette p = paletteOf(page_);
    // The glyph and tooltip compare paths, so the row of the player's current recording offers
    // Stop and the others offer Play. Without a player nothing counts as playing.
    const bool playing = page_.player_ && page_.player_->currentPath() == recording_.path;
    const bool enabled = page_.canListen(recording_);
    open_.set_sensitive(enabled);
    listen_->set_sensitive(enabled);
    const std::string tooltip = playing ? "Stop playback" : "Listen to " + recording_.name;
    listen_->set_tooltip_text(tooltip);
    if (auto accessible = listen_->get_accessible()) accessible->set_name(tooltip);
    Argb ink = p.onPrimary;
    if (page_.tablet_) {
      listen_->setFinish(dashboard::diroPaletteActionFinish(p));
      ink = enabled ? p.action : p.muted;
    } else {
      listen_->setFinish(page_.awake_ ? dashboard::diroAwakeActionFinish() : dashboard::diroItalianActionFinish());
      ink = enabled ? p.onPrimary : p.muted;
    }
    showGlyph(*listen_, playing ? "media-playback-stop-symbolic" : "media-playback-start-symbolic", kListenIconSize,
              ink);
    icon_.setColour(p.accent);
  }

  DiroVoiceRecorderPage& page_;
  DiroVoiceRecording recording_;
  Gtk::Button open_;
  // The zero colour is a placeholder; update() sets the accent before the constructor ends.
  ui::TintedIcon icon_{"audio-x-generic-symbolic", kRowIconSize, 0};
  Gtk::Label name_;
  ui::FinishedButton* listen_ = nullptr;
  // Declared last so that it is destroyed first: no page refresh can reach update() once the row's
  // other members begin to go.
  platform::Subscription changes_;
};

// The order of the steps matters. The body is built first because applyLook() uses chrome_,
// heading_ and the other widgets without null checks. effectObserver_ exists before the anchoring
// callback is registered, because followSoundScope() hands it to the engine. The first listing
// starts last.
DiroVoiceRecorderPage::DiroVoiceRecorderPage(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : platform::systemClock()),
      recordings_([](const DiroVoiceRecording& recording) { return "voice-recording-" + recording.name; }) {
  if (!options_.directory) options_.directory = diroVoiceRecordingsDirectory;
  ui::setKey(*this, "voice-recorder-page");
  get_style_context()->add_class("diro-scaffold");
  auto* title = Gtk::make_managed<Gtk::Label>("Voice Recorder");
  title->set_xalign(0);
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title}),
             Gtk::PACK_SHRINK);
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, buildBody(), [this](Gtk::Container& slot) { return buildTabletForm(slot); });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();

  effectObserver_ = std::make_shared<DiroOsSoundPlaybackObserver>(
      [this](const DiroOsSoundPlaybackReceipt& receipt) { recordPodcastEffect(receipt); });
  // Every state but resumed may leave the microphone unattended.
  lifecycleChanged_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    if (state != ui::AppLifecycleState::resumed) stopForSafety();
  });
  // Moving to another place in the widget tree can change both the sound engine and the
  // presentation in scope. Both are looked up again here, and assigning presentationChanged_
  // replaces the subscription to the former presentation.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    followSoundScope();
    dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
    presentationChanged_ = presentation ? presentation->listen([this] { applyLook(); }) : platform::Subscription();
    applyLook();
  });
  log("DIRO_RECORDER page_start");
  playerChanged_ = player().listen([this] { refresh(); });
  applyLook();
  loadRecordings();
}

// Callbacks that capture the page are dropped first, then the running toggle and listing are
// ended, and then the devices are released. Closing the player and stopping the recorder take
// time, so they are spawned as tasks rather than waited for. The recorder is asked as well as
// recording_, since after a failed or unfinished toggle the two can differ.
DiroVoiceRecorderPage::~DiroVoiceRecorderPage() {
  pendingLook_.cancel();
  lifecycleChanged_ = {};
  anchoring_ = {};
  presentationChanged_ = {};
  operations_.end();
  listings_.end();
  watch_.cancel();
  playerChanged_ = {};
  if (auto engine = engine_.lock()) engine->removePlaybackObserver(effectObserver_);
  if (player_) platform::spawn(player_->close(), "Closing voice playback");
  if (recorder_ && (recording_ || recorder_->capturing())) {
    platform::spawn(stopUnattended(recorder_), "Stopping the voice recorder");
  }
}

// Created on first use and then kept. Coroutines call this to make sure recorder_ is set and then
// copy the shared pointer, so that the recorder outlives their waits.
DiroLinuxAudioRecorder& DiroVoiceRecorderPage::recorder() {
  if (!recorder_) {
    recorder_ = options_.makeRecorder ? options_.makeRecorder()
                                      : DiroLinuxAudioRecorder::create({.clock = options_.clock});
  }
  return *recorder_;
}

// Works like recorder(). Code that runs while the page is still being built, or that just reads
// state, tests player_ instead, so that asking for a status does not create a player.
DiroVoicePlayback& DiroVoiceRecorderPage::player() {
  if (!player_) {
    player_ = options_.makePlayer ? options_.makePlayer() : DiroVoicePlayback::create({.clock = options_.clock});
  }
  return *player_;
}

// Hands the finished body to its caller but leaves plain pointers to some of its widgets in
// members such as recordButton_ and list_. The widgets belong to their containers, so these
// pointers are borrowed and must not be deleted.
std::unique_ptr<Gtk::Widget> DiroVoiceRecorderPage::buildBody() {
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body->set_margin_start(kBodyInset);
  body->set_margin_end(kBodyInset);
  body->set_margin_top(kBodyInset + 8);
  body->set_margin_bottom(kBodyInset);

  recordButton_ = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
  ui::setKey(*recordButton_, "voice-recorder-button");
  recordButton_->set_size_request(kRecordButtonSize, kRecordButtonSize);
  recordButton_->set_halign(Gtk::ALIGN_CENTER);
  // beginToggle() runs before the waiting coroutine is made, so busy_ is already set when the wait
  // begins and a second press meanwhile gets no toggle of its own.
  recordButton_->signal_clicked().connect(DiroOsSoundControls::pressAwaiting(*recordButton_, [this] {
    std::optional<platform::Completer<bool>> done = beginToggle();
    return awaitToggle(std::move(done));
  }));
  body->pack_start(*recordButton_, Gtk::PACK_SHRINK);

  statusLabel_ = &text("", "diro-body-large");
  ui::setKey(*statusLabel_, "voice-recorder-status");
  // Announced to assistive technology as a live region.
  if (auto accessible = statusLabel_->get_accessible()) accessible->set_role(Atk::ROLE_STATUSBAR);
  body->pack_start(*statusLabel_, Gtk::PACK_SHRINK);

  heading_ = Gtk::make_managed<Gtk::Label>("Your recordings");
  ui::setKey(*heading_, "voice-recorder-heading");
  heading_->set_xalign(0);
  heading_->set_margin_top(12);
  if (auto accessible = heading_->get_accessible()) accessible->set_role(Atk::ROLE_HEADING);
  // Without this, the constructor's show_all_children() would show the heading; its visibility
  // belongs to applyLook(), which shows it on tablets.
  heading_->set_no_show_all(true);
  body->pack_start(*heading_, Gtk::PACK_SHRINK);

  // The children's names "loading", "error", "empty" and "list" are the ones refresh() selects by,
  // so both places must change together.
  content_ = Gtk::make_managed<Gtk::Stack>();
  content_->set_vexpand(true);
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 88, .turnPeriod = std::chrono::milliseconds(5000), .color = kLoaderGold, .label = "Loading"});
  ui::setKey(*loader, "voice-recorder-loading");
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  content_->add(*loader, "loading");
  error_ = &text("", "diro-body-large");
  ui::setKey(*error_, "voice-recorder-error");
  content_->add(*error_, "error");
  Gtk::Label& empty = text("No recordings yet.", "diro-body-large");
  ui::setKey(empty, "voice-recorder-empty");
  content_->add(empty, "empty");
  list_ = Gtk::make_managed<ui::ListView>(
      recordings_,
      [this](int index) -> std::unique_ptr<Gtk::Widget> { return std::make_unique<Row>(*this, recordings_.at(index)); },
      ui::ListViewOptions{.rowSpacing = 4});
  ui::setKey(*list_, "voice-recordings-list");
  content_->add(*list_, "list");
  body->pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
  return body;
}

Gtk::Widget* DiroVoiceRecorderPage::buildTabletForm(Gtk::Container& slot) {
  return dashboard::diroDashTabletCard(slot, kTabletMaxWidth, kTabletMaxHeight, "voice-recorder-card");
}

// Only compares the present layout and appearance with tablet_ and awake_. applyLook() stores the
// new values, so the allocation that follows its changes finds no difference and the cycle ends.
void DiroVoiceRecorderPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool changed = dashboard::diroIsTablet(*this) != tablet_ ||
                       page_services::DiroAppearanceScope::isAwake(*this) != awake_;
  if (!changed || pendingLook_.pending()) return;
  // The tree may not change while GTK lays the page out: change it right after.
  pendingLook_.ask();
}

// Records the layout and appearance first, because refresh(), and through it the rows, read
// tablet_ and awake_. It ends in refresh() so that the button and rows take the new palette even
// when no recording state has changed.
void DiroVoiceRecorderPage::applyLook() {
  tablet_ = dashboard::diroIsTablet(*this);
  awake_ = page_services::DiroAppearanceScope::isAwake(*this);
  chrome_->setTablet(tablet_);
  const DiroDashPalette p = paletteOf(*this);

  heading_->set_visible(tablet_);
  if (tablet_) {
    ui::TextStyle headline = ui::Theme::of(*this).textTheme.headlineSmall;
    headline.fontFamily = "Libre Caslon Display";
    headline.fallbackFamily = "serif";
    headline.color = p.ink;
    ui::applyTextStyle(*heading_, headline);
  }
  refresh();
}

// Recording itself does not disable the button, since the same button stops the capture. A player
// that is starting or stopping does, whereas steady playback does not: runToggle() stops it first.
bool DiroVoiceRecorderPage::recordButtonEnabled() const {
  return !loading_ && !busy_ && !loadError_ && !(player_ && (player_->starting() || player_->stopping()));
}

// Stricter than the record button about recording_: nothing can be played during a capture. A
// header without audio is refused here too, so its row stays in the list with both controls
// insensitive.
bool DiroVoiceRecorderPage::canListen(const DiroVoiceRecording& recording) const {
  return !recording_ && !busy_ && !(player_ && (player_->starting() || player_->stopping())) &&
         recording.holdsAudio();
}

// The player's message comes first, then playback, then a starting capture, then status_. status_
// is kept underneath: after "Recording saved." a playback shows "Playing recording.", and when it
// ends without a message the saved line returns.
std::string DiroVoiceRecorderPage::statusLine() const {
  if (player_ && player_->message()) return *player_->message();
  if (player_ && player_->playing()) return "Playing recording.";
  return starting_ ? kStarting : status_;
}

// The one place where the page's flags become visible. Code that changes recording_, busy_,
// loading_, loadError_ or status_ must call it afterwards, or the widgets keep their former state.
void DiroVoiceRecorderPage::refresh() {
  const DiroDashPalette p = paletteOf(*this);
  statusLabel_->set_text(statusLine());

  const bool enabled = recordButtonEnabled();
  recordButton_->set_sensitive(enabled);
  const std::string tooltip = recording_ ? "Stop recording" : "Start recording";
  recordButton_->set_tooltip_text(tooltip);
  if (auto accessible = recordButton_->get_accessible()) accessible->set_name(tooltip);
  ui::ButtonFinish finish;
  finish.background = {{{{WidgetState::disabled}, p.panel}}, recording_ ? kRecordingRed : p.primary};
  finish.overlay = {{{{WidgetState::pressed}, ui::withOpacity(p.onPrimary, 0.16)},
                     {{WidgetState::hovered}, ui::withOpacity(p.onPrimary, 0.08)}},
                    0x00000000};
  // Half the button's 112 gives a corner radius of 56, which makes the square button a circle.
  finish.shape = ui::ShapeBorder{kRecordButtonSize / 2.0, std::nullopt, std::nullopt};
  recordButton_->setFinish(finish);
  showGlyph(*recordButton_, recording_ ? "media-playback-stop-symbolic" : "media-record-symbolic", kRecordIconSize,
            enabled ? p.onPrimary : p.muted);

  // The order decides which state wins: a load still under way hides an earlier error, and an
  // error hides the list even if rows from an earlier load remain.
  if (loading_) {
    content_->set_visible_child("loading");
  } else if (loadError_) {
    error_->set_text(*loadError_);
    content_->set_visible_child("error");
  } else if (recordings_.count() == 0) {
    content_->set_visible_child("empty");
  } else {
    content_->set_visible_child("list");
  }
  rowsChanged_.emit();
}

// ---- Recording ----

std::optional<platform::Completer<bool>> DiroVoiceRecorderPage::beginToggle() {
  // These flags are tested here as well as in the button's sensitivity; safetyStopPending_ is
  // tested here alone.
  if (busy_ || loading_ || safetyStopPending_) return std::nullopt;
  // The new generation comes before the spawn, so the ticket runToggle() takes belongs to this
  // press.
  operations_.nextGeneration();
  busy_ = true;
  refresh();
  platform::Completer<bool> done;
  operations_.spawn(runToggle(done), "Voice recorder toggle");
  return done;
}

platform::Task<void> DiroVoiceRecorderPage::awaitToggle(std::optional<platform::Completer<bool>> done) {
  // The press sound follows once the toggle has ended, so that the Record press becomes the
  // capture's first effect and the Stop press is heard after the capture has ended. A press
  // while the recorder is busy does nothing, and a toggle that failed has said so in the
  // status line: neither is a failure of the press.
  if (!done) co_return;
  // The value is dropped on purpose: true and false both merely mean that the toggle has ended.
  co_await *done;
}

namespace {
// Completes `done` when the toggle's frame goes, however it ends; true only when it finished.
struct ToggleOutcome {
  platform::Completer<bool> done;
  bool completed = false;
  // Runs when the coroutine frame is destroyed, so normal ends, early returns and a frame
  // destroyed while suspended all release the waiting press. An overtaken toggle yields false.
  ~ToggleOutcome() { done.tryComplete(completed); }
};
}  // namespace

// Stops the capture if recording_ is set, otherwise starts one. Failures inside the try become a
// status line at the end. An early return leaves busy_ set: whoever overtook the toggle clears it,
// which is stopOwnedRecording() unless the page itself is going.
platform::Task<void> DiroVoiceRecorderPage::runToggle(platform::Completer<bool> done) {
  // The first local is destroyed last, so the waiting press is released after the other locals of
  // this frame have gone.
  ToggleOutcome outcome{done};
  platform::LifetimeTicket ticket = operations_.ticket();
  this->recorder();
  std::shared_ptr<DiroLinuxAudioRecorder> recorder = recorder_;
  this->player();
  std::shared_ptr<DiroVoicePlayback> player = player_;
  bool failed = false;
  try {
    // Playback ends before either branch, so a capture does not begin while the page is still
    // playing a recording.
    co_await player->stop();
    if (!ticket.holds()) co_return;
    if (player->playing()) throw StateError("Playback could not stop.");
    if (recording_) {
      // This must precede the stop, while recording_ and startTime_ still hold:
      // recordPodcastEffect() ignores receipts once either is cleared.
      co_await soundsPlayed();
      try {
        co_await recorder->stop();
      } catch (const DiroPodcastMixFailure&) {
        // Only the mix failed: the capture is over and the recording saved as it was
        // captured, so the page says so and lists it.
      }
      if (!ticket.holds()) co_return;
      watch_.cancel();
      // Overtakes a listing that may still be running, so that its older result cannot replace the
      // list read below, which includes the new recording.
      listings_.nextGeneration();
      platform::LifetimeTicket listing = listings_.ticket();
      std::vector<DiroVoiceRecording> listed;
      if (directory_) {
        platform::Task<std::vector<DiroVoiceRecording>> listing = loadDiroVoiceRecordings(*directory_);
        listed = co_await std::move(listing);
      }
      if (!ticket.holds() || !listing.holds()) co_return;
      recording_ = false;
      startTime_.reset();
      recordings_.assign(std::move(listed));
      loadError_.reset();
      loading_ = false;
      status_ = recorder->mixedEffects() ? "Podcast saved with sound effects." : "Recording saved.";
    } else {
      std::string directory;
      if (directory_) {
        directory = *directory_;
      } else {
        platform::Task<std::string> resolving = options_.directory();
        directory = co_await std::move(resolving);
      }
      std::filesystem::create_directories(directory);
      // Resolving the directory may have taken a while; if the page left the foreground meanwhile,
      // the capture is not begun at all.
      if (!ticket.holds()) co_return;
      const std::string path = directory + "/" + diroVoiceRecordingFileName(clock_.now());
      // The tool takes a while to begin capturing; the page says so rather than that it
      // records. Whoever overtakes this toggle clears it.
      starting_ = true;
      refresh();
      co_await recorder->start(path);
      if (!ticket.holds()) {
        // Overtaken while it started: the capture is not wanted any more.
platform::spawn(stopUnattended(recorder), "Stopping an overtaken recording");
        co_return;
      }
      // Kept for the Stop press, which lists this directory again. startTime_ is the zero point
      // for the sound offsets.
      directory_ = directory;
      recording_ = true;
      startTime_ = recorder->captureStarted();
      status_ = "Recording";
    }
    outcome.completed = true;
  } catch (const std::exception&) {
    failed = true;
  }
  if (!ticket.holds()) co_return;
  starting_ = false;
  if (failed) {
    // After a failure the recorder decides which state the page shows. If a stop failed and the
    // capture goes on, recording_ stays true and the button remains Stop; if a start failed,
    // recording_ is false and the button offers Record.
    recording_ = recorder->capturing();
    status_ = recording_ ? "Recording is still active. Tap Stop again." : "Voice recording is unavailable. Please try again.";
  }
  busy_ = false;
  // Begins the watch after a successful start and resumes it after a failed stop had cancelled it;
  // in other cases it returns at once.
  watchRecording();
  refresh();
}

platform::Task<void> DiroVoiceRecorderPage::soundsPlayed() {
  // Every OS sound queued so far plays (and is noted) before the capture ends.
  if (std::shared_ptr<DiroOsSoundEngine> engine = engine_.lock()) co_await engine->whenIdle();
}

// Called for each lifecycle state other than resumed, and these can follow one another quickly.
// The first call spawns the stop and later ones find safetyStopPending_ set. The stop runs under
// lifetime_, not operations_, so the generation change here does not overtake it.
void DiroVoiceRecorderPage::stopForSafety() {
  operations_.nextGeneration();
  // The toggle that was starting a capture is overtaken; this stop says what became of it.
  starting_ = false;
  if (safetyStopPending_) return;
  safetyStopPending_ = true;
  lifetime_.spawn(stopOwnedRecording(), "Stopping the voice recorder for safety");
}

// Ends whatever the page has open and clears the flags an overtaken toggle left behind.
// safetyStopPending_ is cleared on both ways out, since beginToggle() refuses presses until then.
platform::Task<void> DiroVoiceRecorderPage::stopOwnedRecording() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  this->recorder();
  std::shared_ptr<DiroLinuxAudioRecorder> recorder = recorder_;
  this->player();
  std::shared_ptr<DiroVoicePlayback> player = player_;
  // A player that will not stop must not keep the microphone open, so its failure is ignored and
  // the capture is dealt with next.
  try {
    co_await player->stop();
  } catch (const std::exception&) {
  }
  ticket.check();
  // The recorder is asked too, because an overtaken start may be capturing before recording_ was
  // set. With nothing to stop, status_ stays as it was.
  if (!recording_ && !recorder->capturing()) {
    busy_ = false;
    safetyStopPending_ = false;
    refresh();
    co_return;
  }
  try {
    co_await soundsPlayed();
  } catch (const std::exception&) {
  }
  bool stoppedSafely = false;
  try {
    // A stop that returns is not taken as proof; capturing() decides. A failed mix is judged the
    // same way, as it comes after the capture. After other failures the capture counts as still
    // active.
    co_await recorder->stop();
    stoppedSafely = !recorder->capturing();
  } catch (const DiroPodcastMixFailure&) {
    stoppedSafely = !recorder->capturing();
  } catch (const std::exception&) {
    stoppedSafely = false;
  }
  ticket.check();
  recording_ = !stoppedSafely;
  if (stoppedSafely) {
    startTime_.reset();
    watch_.cancel();
  }
  busy_ = false;
  status_ = stoppedSafely ? "Recording stopped safely." : "Recording may still be active.";
  // With recording_ still true the Stop button remains usable, and the watch notices if the
  // capture ends later.
  if (!stoppedSafely) watchRecording();
  safetyStopPending_ = false;
  refresh();
}

// Starts at most one watch, so callers need not know whether one is running. A tick after
// recording_ was cleared ends it.
void DiroVoiceRecorderPage::watchRecording() {
  if (watch_.active() || !recording_) return;
  watch_.start(clock_, kWatchPeriod, [this](std::int64_t) {
    if (!recording_) {
      watch_.cancel();
      return;
    }
    // While busy_ is set, a toggle may itself be ending the capture, and a silent recorder is then
    // no surprise.
    if (busy_ || (recorder_ && recorder_->capturing())) return;
    // The capture ended by itself.
    watch_.cancel();
    recording_ = false;
    startTime_.reset();
    status_ = "Recording stopped unexpectedly. Check the microphone and try again.";
    refresh();
    loadRecordings();
  });
}

// Notes a sound at its place in the capture: one that started 1.5 s after startTime_ is added at
// 1500000 microseconds. Sounds that began before the capture have a negative offset and are
// dropped.
void DiroVoiceRecorderPage::recordPodcastEffect(const DiroOsSoundPlaybackReceipt& receipt) {
  if (!recording_ || !startTime_ || !recorder_) return;
  const auto offset = receipt.startedMonotonic - *startTime_;
  if (offset.count() < 0) return;
  try {
    recorder_->addSoundEffect(receipt.path, std::chrono::duration_cast<std::chrono::microseconds>(offset),
                              receipt.gain);
  } catch (const std::exception&) {
    // A sound the recorder will not take is simply not in the podcast.
  }
}

// Moves the observer from the former engine to the one now in scope. If the engine is unchanged,
// or there was none and still is none, nothing happens, so the observer is not added twice. The
// page holds the engine weakly and does not prolong its life.
void DiroVoiceRecorderPage::followSoundScope() {
  DiroOsSoundEngine* found = DiroOsSoundScope::maybeOf(*this);
  std::shared_ptr<DiroOsSoundEngine> current = engine_.lock();
  if (found == current.get()) return;
  if (current) current->removePlaybackObserver(effectObserver_);
  engine_.reset();
  if (found && !found->disposed()) {
    found->addPlaybackObserver(effectObserver_);
    engine_ = found->weak_from_this();
  }
}

// ---- Listing and playback ----

void DiroVoiceRecorderPage::loadRecordings() {
  // Overtakes the listing before it, so when two overlap the later one's result stands.
  listings_.nextGeneration();
  listings_.spawn(runListing(), "Listing voice recordings");
}

platform::Task<void> DiroVoiceRecorderPage::runListing() {
  platform::LifetimeTicket ticket = listings_.ticket();
  std::optional<std::string> failure;
  std::string directory;
  std::vector<DiroVoiceRecording> listed;
  // Results go into locals and reach the members after the ticket check. Both outcomes then clear
  // loading_, so a failed load ends the loader and shows the error text.
  try {
    directory = co_await options_.directory();
    listed = co_await loadDiroVoiceRecordings(directory);
    log("DIRO_RECORDER recordings_ready count=" + std::to_string(listed.size()));
  } catch (const std::exception& error) {
    failure = typeNameOf(error);
  }
  if (failure) log("DIRO_RECORDER recordings_failure type=" + *failure);
  ticket.check();
  if (failure) {
    loadError_ = "Recordings could not be opened.";
  } else {
    directory_ = directory;
    recordings_.assign(std::move(listed));
    loadError_.reset();
  }
  loading_ = false;
  refresh();
}

// Checked again here although the row's controls are insensitive when this is false.
void DiroVoiceRecorderPage::listen(const DiroVoiceRecording& recording) {
  if (!canListen(recording)) return;
  lifetime_.spawn(runListen(recording), "Playing a voice recording");
}

// Takes the recording by value: the row that was tapped may be replaced while the coroutine waits,
// and a reference into it would dangle.
platform::Task<void> DiroVoiceRecorderPage::runListen(DiroVoiceRecording recording) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  this->player();
  std::shared_ptr<DiroVoicePlayback> player = player_;
  // Read before the stop, so that it tells what the player held at the tap. While A plays, a tap
  // on A stops it and returns; a tap on B stops A and goes on to play B.
  const bool tappedThePlayingOne = player->currentPath() == recording.path;
  if (player->playing()) {
    co_await player->stop();
    ticket.check();
    // A tap on the recording that plays means stop.
    if (player->playing() || tappedThePlayingOne) co_return;
  }
  log("DIRO_RECORDER playback_start");
  co_await player->play(recording.path);
}

}  // namespace diro::sound
