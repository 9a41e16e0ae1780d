/*
 * Shows a list of cards, each opening another page, and holds the settings snapshot that those
 * pages read and change. The snapshot starts from its defaults and lives in this object alone. A
 * settings page is pushed with the current values and a writer; the writer leads back to write(),
 * which changes the snapshot and calls describe() to build the rows again. Writers hold a shared
 * cell with a pointer to this page instead of the page itself, so they can outlive it.
 */
#include <diro/programs/pages/diagnostics_settings.h>

#include "canonical_page.h"
#include "canonical_views.h"
#include "program_list.h"
#include "rud_pages.h"
#include "settings_pages.h"

#include <diro/programs/pages/system_sounds_page.h>
#include <diro/university/pages/diro_redez_azedaruz_page.h>

namespace diro::programs {
namespace {

using platform::Task;
using Result = DiroCanonicalAdapterResult<DiroNoValue>;

constexpr const char* kRudIcon = "preferences-system-details-symbolic";
constexpr const char* kBellIcon = "preferences-system-notifications-symbolic";
constexpr const char* kSoundsIcon = "audio-speakers-symbolic";
constexpr const char* kSettingsIcon = "emblem-system-symbolic";
constexpr const char* kVoiceIcon = "audio-input-microphone-symbolic";

// A settings page's writer, reaching the hub while it lives. Once the program's page is gone
// the change is lost with it, and the answer is the same.
Task<Result> writeThrough(std::shared_ptr<DiroCanonicalDiagnosticsSettings*> hub, DiroCanonicalSettingKey key,
                          bool value) {
  // The cell is taken by value, so the coroutine keeps it alive by itself. What it points at is
  // null once the page is destroyed, which is why it is tested before the call.
  if (*hub) co_return (*hub)->write(key, value);
  co_return Result::unavailable(DiroCanonicalDiagnosticsSettings::kSessionOnly);
}

}  // namespace

DiroCanonicalDiagnosticsSettings::DiroCanonicalDiagnosticsSettings(std::function<void()> onBack,
                                                                   std::function<void()> onHome,
                                                                   DiroCanonicalProfileAdapters adapters)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      adapters_(std::move(adapters)),
      onHome_(std::move(onHome)),
      self_(std::make_shared<DiroCanonicalDiagnosticsSettings*>(this)) {
  // The page frame and list_ must be set up before loadSettings(), because describe() reads
  // page_->look() and sends its rows to list_.
  page_ = canonicalPageOverList(*this, "diagnostics-settings-list", list_,
                                {.title = "Diagnostics & Settings",
                                 .subtitle = "Canonical RUD, Temple, sound, and system relationships",
                                 .onBack = std::move(onBack),
                                 .onHome = onHome_});
  loadSettings();
}

// Clears what the shared cell holds, not the cell. Writers still held by other pages then find
// null instead of a dangling pointer.
DiroCanonicalDiagnosticsSettings::~DiroCanonicalDiagnosticsSettings() { *self_ = nullptr; }

// Starts from a default snapshot and sets the status line that tells so; describe() must come last
// to show both.
void DiroCanonicalDiagnosticsSettings::loadSettings() {
  settings_ = devices::DiroCanonicalSettingsSnapshot{};
  status_ = kDefaultsInUse;
  describe();
}

// Changes one value in the snapshot and passes nullopt for the other. For templeBells and true the
// call is copyWith(nullopt, true). The answer is "unavailable" even though the snapshot has
// changed, because the change is held in memory only.
DiroCanonicalAdapterResult<DiroNoValue> DiroCanonicalDiagnosticsSettings::write(DiroCanonicalSettingKey key, bool value) {
  settings_ = key == DiroCanonicalSettingKey::notification3d ? settings_.copyWith(value)
                                                              : settings_.copyWith(std::nullopt, value);
  describe();
  return Result::unavailable(kSessionOnly);
}

// Captures the shared cell and the key, not `this`, so the returned writer may be called after
// this page is gone.
DiroCanonicalSettingWriter DiroCanonicalDiagnosticsSettings::writerOf(DiroCanonicalSettingKey key) {
  return [hub = self_, key](bool value) { return writeThrough(hub, key, value); };
}

void DiroCanonicalDiagnosticsSettings::openRud() {
  (void)pushCanonical(*this, std::make_unique<DiroRudDiagnosticsPage>(onHome_));
}

void DiroCanonicalDiagnosticsSettings::openTempleSettings() {
  (void)pushCanonical(*this, std::make_unique<DiroTempleSettingsPage>(
                                 settings_.templeBells(), writerOf(DiroCanonicalSettingKey::templeBells), onHome_));
}

void DiroCanonicalDiagnosticsSettings::openSfx() { (void)diroOpenSystemSounds(*this, adapters_, onHome_); }

// Passes both current values and a separate writer for each, so a change to one setting reaches
// write() under its own key.
void DiroCanonicalDiagnosticsSettings::openSystemSettings() {
  (void)pushCanonical(*this, std::make_unique<DiroSystemSettingsPage>(
                                 settings_.notification3d(), settings_.templeBells(), adapters_,
                                 writerOf(DiroCanonicalSettingKey::notification3d),
                                 writerOf(DiroCanonicalSettingKey::templeBells), onHome_));
}

void DiroCanonicalDiagnosticsSettings::openRedezAzedaruz() {
  std::unique_ptr<Gtk::Widget> page;
  // The builder may be unset or may return null; both cases fall through to the page made below,
  // so the push gets a page either way.
  if (adapters_.buildRedezAzedaruzPage) page = adapters_.buildRedezAzedaruzPage(*this);
  // Without the home's builder: the page without a client, which asks the user to sign in.
  if (!page) page = std::make_unique<university::DiroRedezAzedaruzPage>(nullptr, nullptr, nullptr);
  (void)pushCanonical(*this, std::move(page));
}

// Builds all rows from status_ and settings_. It must be called after either of them changes, as
// nothing else carries the change to the list.
void DiroCanonicalDiagnosticsSettings::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  if (status_) rows.push_back(canonicalStatusRow(look, "diagnostics-settings-status", *status_, false));
  struct Card {
    const char* key;
    const char* icon;
    const char* title;
    std::string subtitle;
    // A pointer to member function lets one loop make every card; the tap calls it on this page.
    void (DiroCanonicalDiagnosticsSettings::*open)();
  };
  // The one subtitle that depends on a setting. It is also the row's content, so flipping Temple
  // Bells gives that row different content.
  const std::string bells =
      std::string("Temple Bells · ") + (settings_.templeBells() ? "Harmony engine active" : "Harmony engine sleeping");
  const Card cards[] = {
      {"diagnostics-open-lux", kRudIcon, "RUD Diagnostics",
       "Read connected CPU, memory, storage, battery, thermal, governor, bridge, and policy status",
       &DiroCanonicalDiagnosticsSettings::openRud},
      {"diagnostics-open-temple-settings", kBellIcon, "Temple Settings", bells,
       &DiroCanonicalDiagnosticsSettings::openTempleSettings},
      {"diagnostics-open-temple-sfx", kSoundsIcon, "System Sounds",
       "Awake, Lucid, and Dreaming themes · global controls · safe diagnostics",
       &DiroCanonicalDiagnosticsSettings::openSfx},
      {"diagnostics-open-system-settings", kSettingsIcon, "System Settings",
       "Notification 3D and Temple Bells system controls", &DiroCanonicalDiagnosticsSettings::openSystemSettings},
      {"diagnostics-open-unity-learning", kVoiceIcon, "Redez Azedaruz", "Add your spoken words to personalize Orvonix",
       &DiroCanonicalDiagnosticsSettings::openRedezAzedaruz},
  };
  for (const Card& card : cards) {
    // The card is captured by copy because `cards` is local to this call and the builder may run
    // after it returns. The look is captured by reference, so it must outlive the rows.
    rows.push_back({.key = card.key, .content = card.subtitle, .build = [this, &look, card] {
                      return canonicalActionCard(look, {.icon = card.icon,
                                                        .title = card.title,
                                                        .subtitle = card.subtitle,
                                                        .onTap = [this, open = card.open] { (this->*open)(); },
                                                        .key = card.key});
                    }});
  }
  list_->setRows(std::move(rows));
}

}  // namespace diro::programs
