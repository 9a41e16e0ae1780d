/*
 * Builds a page that lists recordings between a header and a footer, and opens a player for the
 * one that is chosen. The data comes through callbacks in the setup object: a reload starts a load
 * task, its result lands in the track list, and that list is turned into items from which the row
 * widgets are built. Two task scopes are kept apart, one for loads, where a newer reload replaces
 * an older one, and one for playback, which lasts as long as the page. Closing the player triggers
 * another reload. Free functions compose the about texts and subtitles from track data alone.
 */
#include <diro/wellbeing/pages/verivude_page.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#ifndef DIRO_VERIVUDE_RESEARCH_LINKS
// A build may define this macro itself to supply other addresses. It must expand to exactly five
// string literals in this order of topics, since the collection text picks each one by position.
#define DIRO_VERIVUDE_RESEARCH_LINKS                                                                         \
  "https://example.org/verivude/isochronic-pulses", "https://example.org/verivude/auditory-entrainment",     \
      "https://example.org/verivude/isochronic-eeg", "https://example.org/verivude/eeg-basics",              \
      "https://example.org/verivude/sleep"
#endif

namespace diro::wellbeing {
namespace {

using sound::DiroOsSoundControls;

constexpr const char* kNotYet = "This shared recording is not available yet.";
// A sixth entry would not compile, while a shorter list would leave null pointers at the end that
// diroVeriVudeCollectionText would then read as strings.
constexpr const char* kResearchLinks[5] = {DIRO_VERIVUDE_RESEARCH_LINKS};

// The returned button is a managed widget, so the container it is packed into owns and deletes it.
// Callers pack the reference and never delete it themselves.
Gtk::Button& textButton(const char* icon, const std::string& label, const std::string& tooltip, const std::string& key) {
  auto& button = *Gtk::make_managed<Gtk::Button>(label);
  auto& image = *Gtk::make_managed<Gtk::Image>();
  image.set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button.set_image(image);
  // GTK 3 may hide the image of a button that also has a label, depending on the desktop settings.
  // This forces the icon to show beside the text.
  button.set_always_show_image(true);
  button.set_tooltip_text(tooltip);
  button.set_relief(Gtk::RELIEF_NONE);
  ui::setKey(button, key);
  return button;
}

}  // namespace

// Adapts a library object to the callbacks the page works with. Each lambda holds its own shared
// pointer, so the library lives as long as any copy of a callback does. The library must not be
// null, because the lambdas dereference it without a check. Fields not assigned here, such as the
// bridge, openDara or the audio player factory, keep their defaults until the caller sets them.
DiroVeriVudePageSetup DiroVeriVudePageSetup::forLibrary(std::shared_ptr<DiroVeriVudeLibrary> library,
                                                        std::string creatorName) {
  DiroVeriVudePageSetup setup;
  setup.load = [library] { return library->load(); };
  setup.open = [library](DiroVeriVudeTrack track) { return library->open(std::move(track)); };
  setup.sharedAudioUri = [library](DiroVeriVudeTrack track) { return library->sharedAudioUri(std::move(track)); };
  setup.close = [library] { library->close(); };
  setup.creatorName = std::move(creatorName);
  return setup;
}

std::string diroVeriVudeCollectionText(const std::string& creator) {
  const char* const* link = kResearchLinks;
  return "VeriVude is a free listening service that keeps these recordings available for listeners. The "
         "collection's ten VeriVude meditation recordings were created by " +
         creator + "; all credit for the programs and the recordings belongs to " + creator +
         ".\n\n"
         "Brain oscillations are the rhythmic electrical activity that EEG measures at the scalp. Their bands are "
         "approximate and overlap: Beta, about 13\u201330 Hz, goes with awake thinking; Alpha, about 8\u201313 Hz, "
         "with relaxed wakefulness; Theta, about 4\u20138 Hz, with drowsiness; Delta, about 0.5\u20134 Hz, with "
         "slow waves and deep sleep.\n\n"
         "Isochronic tones switch one audible tone on and off at even intervals: the pulse rate is how often it "
         "sounds, the carrier frequency is its pitch, so a 440 Hz tone can be pulsed 10 times per second. "
         "Binaural beats differ: each ear hears a slightly different tone. Isochronic pulses need no "
         "headphones.\n\n"
         "Rhythmic sound can evoke brain responses that follow its timing (auditory entrainment). A response "
         "measured while listening does not by itself show a lasting change, a chosen state of mind, or better "
         "sleep, attention or health, and short experiments with isochronic-derived stimulation do not verify "
         "these tracks.\n\n"
         "The EEG associations promise no state and no medical effect. Program associations are your own labels, "
         "not measurements and not verified by the creator, and no track's pulse frequency, EEG measurement or "
         "creator source has been verified.\n\n"
         "Research: isochronic pulses \u2014 " +
         std::string(link[0]) + " ; auditory entrainment and binaural beats \u2014 " + link[1] +
         " ; isochronic-derived EEG experiment \u2014 " + link[2] + "\n\nEEG and sleep: " + link[3] + " and " +
         link[4];
}

// Builds the about text from optional parts, each ending in a blank line so that the description
// starts cleanly whichever parts are present. The listener's own program label and the
// creator-documented wave type stay separate statements, and the wave type appears only when
// waveVerified is set.
std::string diroVeriVudeTrackText(const DiroVeriVudeTrack& track, const std::string& creator) {
  std::string text;
  if (track.programAssociation) {
    text += "Program association: " + *track.programAssociation +
            ". This is your program label, not an EEG measurement or creator-verified wave type.\n\n";
  }
  if (track.waveVerified) text += "Creator-documented wave type: " + track.waveType.value_or("") + ".\n\n";
  text += track.description;
  text += "\n\nCreated by " + creator + ". All credit belongs to " + creator + ".";
  text += "\n\nFree listening service. Intended for meditation and enjoyment; no particular effect is guaranteed.";
  return text;
}

// A program association takes a line of its own, and the source follows on the next. A track
// labelled "Focus" with a local path and no verified wave gives "Program association: Focus", a
// line break, then "Music".
std::string diroVeriVudeTrackSubtitle(const DiroVeriVudeTrack& track) {
  std::string subtitle;
  if (track.programAssociation) subtitle += "Program association: " + *track.programAssociation + "\n";
  if (track.waveVerified) subtitle += "Creator-documented: " + track.waveType.value_or("") + " \u00B7 ";
  // A local copy wins over the shared one, so a track that has both reads "Music". This is the
  // same preference that playAndReload applies.
  subtitle += track.localPath ? "Music" : track.sharedAvailable ? "Free listening" : "Shared recording unavailable";
  return subtitle;
}

DiroVeriVudePage::DiroVeriVudePage(DiroVeriVudePageSetup setup)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), setup_(std::move(setup)) {
  ui::setKey(*this, "verivude-page");
  auto& title = *Gtk::make_managed<Gtk::Label>("VeriVude");
  Gtk::Button& refresh = dashboard::diroIconButton("view-refresh-symbolic", "Refresh recordings", "verivude-refresh");
  refresh.signal_clicked().connect(DiroOsSoundControls::press(refresh, [this] { reload(); }));
  Gtk::Button& about = dashboard::diroIconButton("dialog-information-symbolic", "About VeriVude", "verivude-information");
  about.signal_clicked().connect(DiroOsSoundControls::press(about, [this] {
    showAbout("VeriVude \u00B7 " + setup_.creatorName, diroVeriVudeCollectionText(setup_.creatorName),
              "verivude-about-collection");
  }));
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(
                 dashboard::DiroAppBar::Options{.title = &title, .actions = {&refresh, &about}}),
             Gtk::PACK_SHRINK);

  // The list asks for widgets by index, and buildItem resolves that index against items_, so rows
  // change only through showItems.
  auto list = std::make_unique<ui::ListView>(
      items_, [this](int index) { return buildItem(index); },
      ui::ListViewOptions{.rowSpacing = 8, .padding = {16, 16, 16, 24}, .storageKey = "verivude-collection"});
  ui::setKey(*list, "verivude-list");
  auto* frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(
      std::move(list), dashboard::DiroDashModuleFrame::Options{.maxWidth = 1240, .valign = Gtk::ALIGN_FILL});
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  showItems();
  show_all();
  reload();
}

// Both task scopes end before the close callback runs, so the page's own tasks are stopped before
// the source behind them is closed. The callback is optional and is skipped when unset.
DiroVeriVudePage::~DiroVeriVudePage() {
  loads_.end();
  lifetime_.end();
  if (setup_.close) setup_.close();
}

void DiroVeriVudePage::reload() {
  // The new generation must begin before the task is spawned: runLoad takes its ticket from the
  // current generation, and a load still running from an earlier reload then finds its ticket
  // stale.
  loads_.nextGeneration();
  loading_ = true;
  // The tracks from the last load stay in the list while the new one runs; only the header changes
  // to show progress.
  showItems();
  loads_.spawn(runLoad(), "Loading the VeriVude collection");
}

platform::Task<void> DiroVeriVudePage::runLoad() {
  // Taken before the first suspension, so the ticket belongs to the reload that started this task
  // and not to a later one.
  const platform::LifetimeTicket ticket = loads_.ticket();
  std::vector<DiroVeriVudeTrack> tracks;
  // The outcome is kept in a local until the ticket has been checked. A stale load that fails is
  // logged but leaves the page as it is.
  bool failed = false;
  try {
    // An unset load callback is raised as an error here instead of being called while empty.
    if (!setup_.load) throw StateError("No VeriVude library.");
    platform::Task<std::vector<DiroVeriVudeTrack>> loading = setup_.load();
    tracks = co_await std::move(loading);
  } catch (const std::exception& error) {
    failed = true;
    g_message("[DIRO VeriVude] the collection did not load: %s", error.what());
  }
  // After the await the page may be gone or a newer reload may have started. No member may be
  // touched before this check passes.
  if (!ticket.holds()) co_return;
  loading_ = false;
  failed_ = failed;
  // A failed load empties the list, so tracks from an earlier success are not shown next to the
  // retry button.
  tracks_ = failed ? std::vector<DiroVeriVudeTrack>() : std::move(tracks);
  showItems();
}

// Rebuilds the whole item list from the current state: one header, the tracks in load order, one
// footer. With ten tracks that makes twelve items, track rows at indexes 1 to 10. With none,
// header and footer remain, so progress and retry still have a place. Call it after changing
// loading_, failed_ or tracks_, because the header item holds copies of the two flags.
void DiroVeriVudePage::showItems() {
  std::vector<Item> items{Item{Item::Kind::header, {}, loading_, failed_}};
  for (const DiroVeriVudeTrack& track : tracks_) items.push_back(Item{Item::Kind::track, track});
  items.push_back(Item{Item::Kind::footer});
  items_.assign(std::move(items));
}

std::unique_ptr<Gtk::Widget> DiroVeriVudePage::buildItem(int index) {
  const Item& item = items_.at(index);
  switch (item.kind) {
    case Item::Kind::header:
      return buildHeader(item);
    case Item::Kind::track:
      return buildTrack(item.track);
    case Item::Kind::footer:
      break;
  }
  // The footer leads to the Dara file manager, where recordings are copied into the Music
  // folder; without an opener it stays an empty line.
  auto footer = std::make_unique<Gtk::Box>();
  // A width of -1 leaves the natural width, and the height of 1 keeps the row from collapsing to
  // nothing when it has no button.
  footer->set_size_request(-1, 1);
  if (setup_.openDara) {
    footer->set_margin_top(8);
    Gtk::Button& dara = textButton("folder-symbolic", "Open Dara", "Open the Dara file manager", "verivude-open-dara");
    dara.set_halign(Gtk::ALIGN_START);
    // The handler captures a copy of the opener, so it does not reach back into the page when
    // pressed.
    dara.signal_clicked().connect(DiroOsSoundControls::press(dara, [open = setup_.openDara] { open(); }));
    footer->pack_start(dara, Gtk::PACK_SHRINK);
  }
  footer->show_all();
  return footer;
}

// Loading and failure come from the item, not from the page members, so the header shows the state
// as it was when showItems last ran.
std::unique_ptr<Gtk::Widget> DiroVeriVudePage::buildHeader(const Item& item) {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  header->set_margin_bottom(8);
  header->pack_start(ui::wrappingLabel("VeriVude", "large-title"), Gtk::PACK_SHRINK);
  header->pack_start(ui::wrappingLabel("Created by " + setup_.creatorName), Gtk::PACK_SHRINK);
  header->pack_start(ui::wrappingLabel("Free service \u00B7 Preservation collection"), Gtk::PACK_SHRINK);
  if (item.loading) {
    auto& progress = *Gtk::make_managed<Gtk::ProgressBar>();
    progress.pulse();
    ui::setKey(progress, "verivude-progress");
    header->pack_start(progress, Gtk::PACK_SHRINK);
  }
  if (item.failed) {
    auto& retry = *Gtk::make_managed<Gtk::Button>("Try loading the collection again");
    retry.set_halign(Gtk::ALIGN_START);
    ui::setKey(retry, "verivude-retry");
    retry.get_style_context()->add_class("diro-outlined");
    retry.signal_clicked().connect(DiroOsSoundControls::press(retry, [this] { reload(); }));
    header->pack_start(retry, Gtk::PACK_SHRINK);
  }
  header->show_all();
  return header;
}

// Makes a row with three controls: a wide button around icon and texts, a play button and an about
// button. Widget keys are built from track.id, so ids must differ between tracks for the keys to
// stay distinct.
std::unique_ptr<Gtk::Widget> DiroVeriVudePage::buildTrack(const DiroVeriVudeTrack& track) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto& open = *Gtk::make_managed<Gtk::Button>();
  open.set_relief(Gtk::RELIEF_NONE);
  ui::setKey(open, "verivude-open-" + track.id);
  // The track is captured by value because a reload replaces tracks_ and items_, which would leave
  // a reference dangling. The wide button stays active for unplayable tracks too, and play then
  // explains why nothing starts.
  open.signal_clicked().connect(DiroOsSoundControls::press(open, [this, track] { play(track); }));
  // A GTK button holds a single child, so icon and texts are gathered in one box before being
  // added.
  auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto& icon = *Gtk::make_managed<Gtk::Image>();
  icon.set_from_icon_name("media-playback-start-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon.set_valign(Gtk::ALIGN_START);
  content.pack_start(icon, Gtk::PACK_SHRINK);
  auto& texts = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& title = ui::wrappingLabel(track.title, "title");
  texts.pack_start(title, Gtk::PACK_SHRINK);
  Gtk::Label& subtitle = ui::wrappingLabel(diroVeriVudeTrackSubtitle(track));
  ui::setKey(subtitle, "verivude-source-" + track.id);
  texts.pack_start(subtitle, Gtk::PACK_SHRINK);
  content.pack_start(texts, Gtk::PACK_EXPAND_WIDGET);
  open.add(content);
  row->pack_start(open, Gtk::PACK_EXPAND_WIDGET);

  Gtk::Button* action = nullptr;
  if (track.playable()) {
    action = &textButton("media-playback-start-symbolic", "Play", "Play " + track.title, "verivude-play-" + track.id);
    action->signal_clicked().connect(DiroOsSoundControls::press(*action, [this, track] { play(track); }));
  } else {
    action = &textButton("content-loading-symbolic", "Unavailable", "Shared recording unavailable: " + track.title,
                         "verivude-play-" + track.id);
    // The disabled button keeps the same key as the working one, so the control is found under one
    // name in either state.
    action->set_sensitive(false);
  }
  action->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*action, Gtk::PACK_SHRINK);
  Gtk::Button& info = dashboard::diroIconButton("dialog-information-symbolic", "About " + track.title,
                                                "verivude-about-" + track.id);
  info.set_valign(Gtk::ALIGN_CENTER);
  info.signal_clicked().connect(DiroOsSoundControls::press(info, [this, track] {
    showAbout(track.title, diroVeriVudeTrackText(track, setup_.creatorName), "verivude-about-track");
  }));
  row->pack_start(info, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// Playable tracks go on to playAndReload; the others get a short message, provided an overlay host
// is found above the page. Without a host the press does nothing.
void DiroVeriVudePage::play(const DiroVeriVudeTrack& track) {
  if (!track.playable()) {
    if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) {
      host->showSnackBar({.message = kNotYet, .duration = std::chrono::seconds(4), .key = "verivude-not-yet"});
    }
    return;
  }
  lifetime_.spawn(playAndReload(track), "Playing a VeriVude recording");
}

// The track is taken by value so that it lives in the coroutine frame; the caller's reference may
// not outlast the wait for the player to close.
platform::Task<void> DiroVeriVudePage::playAndReload(DiroVeriVudeTrack track) {
  // This ticket comes from the page's lifetime scope, not from the load scope, so a refresh while
  // the player is open does not cancel the reload that follows its closing.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  media::DiroMediaStreamOpener opener;
  // A stream opener is made only when there is no local file. A track with a path is passed on by
  // path with the opener left empty; a shared track has an empty path and a filled opener.
  if (!track.localPath && track.sharedAvailable && setup_.open) {
    auto open = setup_.open;
    // Callback and track are both copied into the opener, so the player can call it without going
    // through the page.
    opener = [open, track] { return open(track); };
  }
  // A bridge given in the setup takes precedence; otherwise the process-wide instance is used. It
  // is passed by reference, so a supplied bridge has to outlive the player.
  devices::DiroMethodChannelNativeAppsBridge& bridge =
      setup_.bridge ? *setup_.bridge : devices::DiroMethodChannelNativeAppsBridge::instance();
  auto player = std::make_unique<media::DiroNativeMediaPlayerScreen>(
      bridge, media::DiroNativeMediaPlayerOptions{.path = track.localPath,
                                                  .auth = setup_.auth,
                                                  .openStream = std::move(opener),
                                                  .startRadioStream = setup_.startRadio,
                                                  .title = track.title,
                                                  .createAudioPlayer = setup_.audioPlayerFactory});
  auto route = std::make_shared<ui::PageRoute>(std::move(player), ui::RouteSettings{"verivude-player"});
  ui::RouteResult closed = ui::Navigator::of(*this).push(route);
  // Execution pauses here until the player's route is closed, however long that takes, so the page
  // may have been destroyed in the meantime.
  co_await closed;
  if (!ticket.holds()) co_return;
  // Loading again lets the rows pick up changes made while the player was open, such as a track
  // that now has a local path.
  reload();
}

// Shared by the collection and the single tracks. The dialog scrolls because the collection text
// is far longer than a usual message.
void DiroVeriVudePage::showAbout(std::string title, std::string text, std::string key) {
  ui::showAlertDialog(*this,
                      ui::AlertDialog{.title = std::move(title),
                                      .message = std::move(text),
                                      .actions = {{.label = "Close", .key = key + "-close"}},
                                      .scrollable = true},
                      {.key = std::move(key)});
}

}  // namespace diro::wellbeing
