/*
 * Presents the state of a system sounds model as a list of rows and turns taps into operations on
 * that model. The page listens to the model and describes all rows anew at a change; a handler
 * never edits a row itself but spawns a model task under the page's lifetime. The sound engine
 * comes from the scope around the widget, so it is looked up once the page is anchored in a
 * window, and the rows described before that must do without it. Settings are changed by taking
 * the model's current state, altering one field and committing the whole.
 */
#include <diro/programs/pages/system_sounds_page.h>

#include "canonical_page.h"
#include "canonical_views.h"
#include "program_list.h"
#include "system_sounds_views.h"

#include <diro/programs/system_sounds_text.h>
#include <diro/sound/os_sound_gallery.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/anchoring.h>

namespace diro::programs {
namespace {

using sound::DiroOsSoundSettingsState;

constexpr const char* kLibraryIcon = "folder-music-symbolic";
constexpr const char* kRedactionNote =
    "Diagnostics show event names, counts, health flags, and safe failure codes only. File paths and exception "
    "details are never displayed.";

// Turns the scope's plain pointer into shared ownership, so the model can hold the engine. The
// result is null when there is no scope, and also when no shared_ptr owns the engine, because
// weak_from_this is then empty.
std::shared_ptr<sound::DiroOsSoundEngine> scopeEngine(const Gtk::Widget& widget) {
  sound::DiroOsSoundEngine* engine = sound::DiroOsSoundScope::maybeOf(widget);
  return engine ? engine->weak_from_this().lock() : nullptr;
}

std::string flag(bool on) { return on ? "1" : "0"; }

// The member pointer lets one routine both read a switch's value and write it back; a new group
// switch takes one more table entry.
struct SwitchRow {
  const char* key;
  const char* title;
  const char* subtitle;
  bool DiroOsSoundSettingsState::*field;
};

// The group switches, which follow the master switch.
constexpr SwitchRow kGroupSwitches[] = {
    {"os-sound-interaction", "Interaction", "Vuduvavion, selection, capture, and outcome cues",
     &DiroOsSoundSettingsState::interactionSoundsEnabled},
    {"os-sound-notification", "Notifications", "Communication, attention, and notification cues",
     &DiroOsSoundSettingsState::notificationSoundsEnabled},
    {"os-sound-system", "System", "Lifecycle, device, privacy, transfer, and diagnostic cues",
     &DiroOsSoundSettingsState::systemSoundsEnabled},
    {"os-sound-quiet", "Quiet mode", "Only safety-critical cues may sound", &DiroOsSoundSettingsState::quietMode},
    {"os-sound-accessibility", "Accessibility emphasis", "Give meaningful non-decorative cues extra presence",
     &DiroOsSoundSettingsState::accessibilityEmphasis},
};

}  // namespace

// The order matters: the frame and list_ must exist before describe can run, and the listener is
// in place before anchoring can attach an engine, so a change made by attaching reaches the rows.
// The last call gives the page its first rows without waiting for a window.
DiroSystemSoundsPage::DiroSystemSoundsPage(DiroCanonicalProfileAdapters adapters, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), model_(std::move(adapters)) {
  page_ = canonicalPageOverList(
      *this, "os-sound-settings-list", list_,
      {.title = "System Sounds",
       .subtitle = "Choose the sound of everyday controls. Alarms keep their dedicated cues.",
       .onBack = [this] { canonicalPop(*this); },
       .onHome = std::move(onHome)});
  changes_ = model_.listen([this] { describe(); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { followScope(); });
  describe();
}

// Ends the spawned operations first, then drops the subscription, so that a later change in the
// model can't call describe on a page being destroyed.
DiroSystemSoundsPage::~DiroSystemSoundsPage() {
  lifetime_.end();
  changes_ = {};
}

// The first anchoring attaches the model; a later one, perhaps under another scope, only reports
// the engine found there. Either call may pass null.
void DiroSystemSoundsPage::followScope() {
  std::shared_ptr<sound::DiroOsSoundEngine> engine = scopeEngine(*this);
  if (!model_.attached()) {
    model_.attach(std::move(engine));
  } else {
    model_.engineChanged(std::move(engine));
  }
}

// Calls the operation at once and hands over the task it returns. The operation object itself ends
// with this call, so it should return a model's task; a lambda that was itself a coroutine would
// lose its captures at its first wait.
template <class Operation>
void DiroSystemSoundsPage::run(Operation operation, const char* label) {
  lifetime_.spawn(operation(), label);
}

// Looks for the engine again at the tap, since the row was described earlier and the engine may
// have gone since.
void DiroSystemSoundsPage::openLibrary() {
  if (!model_.engine()) return;
  sound::DiroOsSoundRouteSettings silent{.silent = true};
  (void)pushCanonical(*this, std::make_unique<sound::DiroOsSoundGallery>(model_.engine()), silent.toRouteSettings());
}

// Takes one copy of the settings so that all rows agree with each other. The handlers don't use
// this copy: they ask the model again when tapped, so a tap on an older row doesn't bring back old
// values of other settings.
void DiroSystemSoundsPage::describe() {
  const ProgramLook* look = &page_->look();
  const DiroSystemSoundsModel& model = model_;
  const DiroOsSoundSettingsState settings = model.settings();
  const bool locked = model.locked();
  const bool canPlay = canPlayDiagnosticSounds(settings);
  const auto commit = [this](DiroOsSoundSettingsState next) {
    run([this, next] { return model_.commit(next); }, "Saving System Sounds settings");
  };
  std::vector<ui::DescribedRow> rows;

  for (const DiroSystemSoundsThemeInfo& info : systemSoundsThemes()) {
    const bool selected = settings.theme == info.theme;
    const bool previewing = model.previewingTheme() == info.theme;
    const bool previewEnabled = !locked && canPlay;
    const std::string key = "os-sound-theme-" + std::string(sound::themeId(info.theme)) + "-card";
    // The content is four flags in the order selected, previewing, locked, preview enabled. A
    // selected, idle card that can play gives "1001"; once the model is locked it gives "1010".
    // The builder keeps a pointer to the theme's entry, so the table of themes must outlive the
    // rows.
    rows.push_back({.key = key,
                    .content = flag(selected) + flag(previewing) + flag(locked) + flag(previewEnabled),
                    .build = [this, look, info = &info, selected, previewing, locked, previewEnabled, commit] {
                      ThemeCardOptions options{.theme = info, .selected = selected, .previewing = previewing};
                      if (!locked) {
                        // The selected card commits the same settings again.
                        options.onSelect = [this, commit, theme = info->theme] {
                          commit(model_.settings().copyWith({.theme = theme}));
                        };
                      }
                      if (previewEnabled) {
                        options.onPreview = [this, theme = info->theme] {
                          run([this, theme] { return model_.preview(theme); }, "Previewing a sound theme");
                        };
                      }
                      return themeCard(*look, std::move(options));
                    }});
  }

  // There is no library row without an engine, since the gallery is made from it. While the model
  // is locked the row stays, but its action is empty.
  if (model.engine()) {
    rows.push_back({.key = "os-sound-library", .content = flag(locked), .build = [this, look, locked] {
                      std::function<void()> open;
                      if (!locked) open = [this] { openLibrary(); };
                      std::unique_ptr<Gtk::Button> button = canonicalOutlinedButton(
                          *look, {.key = "os-sound-library", .label = "Sound library", .icon = kLibraryIcon,
                                  .action = std::move(open), .pressSound = false});
                      button->set_margin_top(4);
                      button->set_margin_bottom(8);
                      return button;
                    }});
  }

  // Describes one switch row. The builder copies the arguments, because the strings made for a
  // call are gone when the row is built. With effects off and the model unlocked, a switch that
  // follows the master is disabled but still shows its own stored value, while the master, which
  // passes false, can be turned on again.
  const auto soundSwitch = [&](const std::string& key, const std::string& title, const std::string& subtitle,
                               bool DiroOsSoundSettingsState::*field, bool followsMaster) {
    const bool value = settings.*field;
    const bool enabled = !locked && (!followsMaster || settings.effectsEnabled);
    rows.push_back({.key = key + "-row",
                    .content = title + subtitle + flag(value) + flag(enabled),
                    .build = [this, look, key, title, subtitle, field, value, enabled, commit] {
                      CanonicalSwitchOptions options{.key = key, .title = title, .subtitle = subtitle, .value = value,
                                                     .toggleSound = false};
                      if (enabled) {
                        options.onChanged = [this, field, commit](bool on) {
                          // Starts from the model's settings at the moment of the flip and
                          // replaces the one field this row stands for.
                          DiroOsSoundSettingsState next = model_.settings();
                          next.*field = on;
                          commit(next);
                        };
                      }
                      return std::make_unique<CanonicalSwitchRow>(*look, std::move(options));
                    }});
  };

  soundSwitch("os-sound-enabled", "System sounds",
              settings.effectsEnabled ? "Global semantic sound effects are on" : "All semantic sound effects are muted",
              &DiroOsSoundSettingsState::effectsEnabled, false);

  // The volume follows the master switch like the group switches, and the flag leads the content
  // so that muting changes the row even at the same volume.
  const bool volumeEnabled = !locked && settings.effectsEnabled;
  rows.push_back({.key = "os-sound-volume-row",
                  .content = flag(volumeEnabled) + std::to_string(settings.volume),
                  .build = [this, look, volumeEnabled, commit] {
                    return std::make_unique<VolumeRow>(*look, model_, volumeEnabled, [this, commit](int volume) {
                      commit(model_.settings().copyWith({.volume = volume}));
                    });
                  }});

  for (const SwitchRow& row : kGroupSwitches) soundSwitch(row.key, row.title, row.subtitle, row.field, true);

  const bool running = model.testRunning();
  const bool stopping = model.stopping();
  // A running test can be stopped even when the settings no longer allow sounds, as after muting
  // during the test; starting one needs canPlay. A busy or stopping model disables both.
  const bool testEnabled = !model.busy() && !stopping && (running || canPlay);
  // The start and stop buttons have different keys, so the content needn't say which of the two is
  // shown.
  const std::string testKey = running ? "os-sound-stop-test" : "os-sound-test-essential";
  rows.push_back({.key = testKey, .content = flag(stopping) + flag(testEnabled), .build = [this, look, running, stopping, testEnabled] {
                    EssentialTestButtonOptions options{.running = running, .stopping = stopping};
                    if (testEnabled) {
                      options.action = running ? std::function<void()>([this] {
                        run([this] { return model_.stopEssentialTest(); }, "Stopping the essential sound test");
                      })
                                               : std::function<void()>([this] {
                                                   run([this] { return model_.startEssentialTest(); },
                                                       "Running the essential sound test");
                                                 });
                    }
                    std::unique_ptr<Gtk::Widget> button = essentialTestButton(*look, std::move(options));
                    button->set_margin_top(10);
                    button->set_margin_bottom(12);
                    return button;
                  }});

  if (model.status()) rows.push_back(canonicalStatusRow(*look, "os-sound-status", *model.status(), model.statusPositive()));

  // The card shows the snapshot as it is; its content is every line it would draw.
  std::string card = "waiting";
  // Without a snapshot the content stays "waiting". With one it joins the lines and the failures,
  // and running is passed in because the lines depend on it too.
  if (model.diagnostics()) {
    const DiroSystemSoundsDiagnosticsLines lines = diagnosticsLines(*model.diagnostics(), running);
    card = lines.size + lines.manifest + lines.assets + lines.suppression + lines.essentialTest +
           lines.lastSuccess.value_or("");
    for (const std::string& failure : lines.failures) card += failure;
  }
  // Unlike the rows above, this builder reads the snapshot and the running flag from the model
  // when it is run, not when it is described.
  rows.push_back({.key = "os-sound-diagnostics", .content = card, .build = [this, look] {
                    return diagnosticsCard(*look, model_.diagnostics(), model_.testRunning());
                  }});
  rows.push_back(canonicalStatusRow(*look, "os-sound-redaction-note", kRedactionNote, true));
  list_->setRows(std::move(rows));
}

std::unique_ptr<DiroSystemSoundsPage> diroSystemSoundsPage(DiroCanonicalProfileAdapters adapters,
                                                           std::function<void()> onHome) {
  return std::make_unique<DiroSystemSoundsPage>(std::move(adapters), std::move(onHome));
}

// The page's route has a name, unlike the library's, and both are silent.
ui::RouteSettings diroSystemSoundsRouteSettings() {
  return sound::DiroOsSoundRouteSettings{.name = DiroSystemSoundsPage::kRouteName, .silent = true}.toRouteSettings();
}

// Hands over both arguments, so a caller that may open the page again passes copies, as System
// Settings does.
ui::RouteResult diroOpenSystemSounds(const Gtk::Widget& context, DiroCanonicalProfileAdapters adapters,
                                     std::function<void()> onHome) {
  return pushCanonical(context, diroSystemSoundsPage(std::move(adapters), std::move(onHome)),
                       diroSystemSoundsRouteSettings());
}

}  // namespace diro::programs
