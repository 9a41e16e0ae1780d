/*
 * Shows setting switches and passes each flip to a writer supplied by the program. A flip goes
 * through change, which stores the new value, sets writing_ and describes the rows without switch
 * handlers, then spawns write. The write waits for the writer's answer, clears writing_, stores
 * the answer as the status and describes again, which brings the handlers back. The rows are thus
 * made from the fields alone, so a field has to be changed before describe is called. Both pages
 * follow this path; the first also opens System Sounds.
 */
#include "settings_pages.h"

#include "canonical_page.h"
#include "canonical_views.h"
#include "program_list.h"

#include <diro/programs/pages/system_sounds_page.h>

namespace diro::programs {
namespace {

using platform::LifetimeTicket;
using platform::Task;

constexpr const char* kSoundsIcon = "audio-speakers-symbolic";
constexpr const char* kSystemSharedNote =
    "The Temple Bells switch is the same shared authority shown in Temple Settings. System Sounds remain independent.";
constexpr const char* kTempleSharedNote =
    "Temple Settings and System Settings share the same Temple Bells authority (temple_harmony_enabled).";

std::string flag(bool on) { return on ? "1" : "0"; }

// The writer's answer as the page's status line. A writer that fails to answer at all leaves
// no sentence: the pages say nothing of their own.
Task<SettingsPageStatus> answerOf(DiroCanonicalSettingWriter writer, bool value) {
  // Stays empty when the writer throws, either while being called or while being awaited. Since
  // nothing escapes from here, the caller goes on to clear its writing_ flag after a failed write
  // too.
  std::optional<DiroCanonicalAdapterResult<DiroNoValue>> result;
  try {
    Task<DiroCanonicalAdapterResult<DiroNoValue>> writing = writer(value);
    result = co_await std::move(writing);
  } catch (...) {
  }
  if (!result) co_return SettingsPageStatus{};
  co_return SettingsPageStatus{result->message, result->succeeded()};
}

// The content string holds the texts, the value and whether a handler is present, so a row that
// differs in one of these also differs in content. A switch that is on ends in "11" while it can
// be flipped and in "10" while a write runs. Key and content are made before options is moved into
// the builder, which then passes its own copy on and can be run again.
ui::DescribedRow switchRow(const ProgramLook& look, CanonicalSwitchOptions options) {
  const std::string content = options.title + options.subtitle + flag(options.value) + flag(bool(options.onChanged));
  std::string key = options.key + "-row";
  return {.key = std::move(key), .content = content, .build = [&look, options = std::move(options)] {
            return std::make_unique<CanonicalSwitchRow>(look, options);
          }};
}

// Adds no row without a message, as before the first write or after a writer that threw.
void addStatus(std::vector<ui::DescribedRow>& rows, const ProgramLook& look, const std::string& key,
               const SettingsPageStatus& status) {
  if (status.message) rows.push_back(canonicalStatusRow(look, key, *status.message, status.positive));
}

}  // namespace

// The adapters and onHome_ are kept because System Sounds can be opened from here more than once,
// and each opening gets its own copies.
DiroSystemSettingsPage::DiroSystemSettingsPage(bool notification3d, bool templeBells, DiroCanonicalProfileAdapters adapters,
                                               DiroCanonicalSettingWriter writeNotification3d,
                                               DiroCanonicalSettingWriter writeTempleBells, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      notification3d_(notification3d),
      templeBells_(templeBells),
      adapters_(std::move(adapters)),
      writeNotification3d_(std::move(writeNotification3d)),
      writeTempleBells_(std::move(writeTempleBells)),
      onHome_(std::move(onHome)) {
  page_ = canonicalPageOverList(*this, "system-settings-list", list_,
                                {.title = "System Settings",
                                 .subtitle = "Notifications, bells, and system controls",
                                 .onBack = [this] { canonicalPop(*this); },
                                 .onHome = onHome_});
  describe();
}

// Ends the lifetime while the fields still exist, because a write may still be waiting for its
// answer and holds this page.
DiroSystemSettingsPage::~DiroSystemSettingsPage() { lifetime_.end(); }

// The member pointer names the value to change, so both switches share one path and one writing_
// flag. A flip during a write is dropped. The new value stays whatever the writer answers, since
// write touches only writing_ and the status.
void DiroSystemSettingsPage::change(bool DiroSystemSettingsPage::*field, const DiroCanonicalSettingWriter& writer,
                                    bool value) {
  if (writing_) return;
  this->*field = value;
  // Set and described before the spawn, so the switches have lost their handlers by the time the
  // writer runs. Set after it, the flag could overwrite the reset of a write that had already
  // finished and leave the page locked.
  writing_ = true;
  describe();
  lifetime_.spawn(write(writer, value), "Writing a system setting");
}

// Takes the writer by value, because a coroutine that kept a reference would depend on the
// caller's object during the wait.
Task<void> DiroSystemSettingsPage::write(DiroCanonicalSettingWriter writer, bool value) {
  const LifetimeTicket ticket = lifetime_.ticket();
  Task<SettingsPageStatus> answering = answerOf(std::move(writer), value);
  SettingsPageStatus answer = co_await std::move(answering);
  // The page may have gone during the wait, so the check, on a ticket taken before it, comes ahead
  // of the first use of a field.
  ticket.check();
  writing_ = false;
  status_ = std::move(answer);
  describe();
}

void DiroSystemSettingsPage::openSystemSounds() { (void)diroOpenSystemSounds(*this, adapters_, onHome_); }

void DiroSystemSettingsPage::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  CanonicalSwitchOptions notification{.key = "system-settings-notification-3d",
                                      .title = "Notification 3D",
                                      .subtitle = "Enable motivational iOS notifications",
                                      .value = notification3d_};
  CanonicalSwitchOptions bells{.key = "system-settings-temple-bells",
                               .title = "Temple Bells",
                               .subtitle = "Enable harmony engine bells",
                               .value = templeBells_};
  // While a write runs, neither switch gets a handler, not just the one that was flipped; the
  // content strings change with it.
  if (!writing_) {
    notification.onChanged = [this](bool on) {
      change(&DiroSystemSettingsPage::notification3d_, writeNotification3d_, on);
    };
    bells.onChanged = [this](bool on) { change(&DiroSystemSettingsPage::templeBells_, writeTempleBells_, on); };
  }
  rows.push_back(switchRow(look, std::move(notification)));
  rows.push_back(switchRow(look, std::move(bells)));
  rows.push_back({.key = "system-settings-open-system-sounds", .build = [this, &look] {
                    return canonicalActionCard(look, {.icon = kSoundsIcon,
                                                      .title = "System Sounds",
                                                      .subtitle = "Open the shared Awake, Lucid, and Dreaming sound controls",
                                                      .onTap = [this] { openSystemSounds(); },
                                                      .key = "system-settings-open-system-sounds"});
                  }});
  rows.push_back(canonicalStatusRow(look, "system-settings-shared-note", kSystemSharedNote, true));
  addStatus(rows, look, "system-settings-status", status_);
  list_->setRows(std::move(rows));
}

// Moves onHome into the frame without keeping it, since this page opens no further page.
DiroTempleSettingsPage::DiroTempleSettingsPage(bool templeBells, DiroCanonicalSettingWriter writeTempleBells,
                                               std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), enabled_(templeBells), writeTempleBells_(std::move(writeTempleBells)) {
  page_ = canonicalPageOverList(*this, "temple-settings-list", list_,
                                {.title = "Temple Settings",
                                 .subtitle = "Temple Bells harmony engine",
                                 .onBack = [this] { canonicalPop(*this); },
                                 .onHome = std::move(onHome)});
  describe();
}

DiroTempleSettingsPage::~DiroTempleSettingsPage() { lifetime_.end(); }

// Follows the same order as the system page: value, flag, rows, then the spawn.
void DiroTempleSettingsPage::change(bool value) {
  if (writing_) return;
  enabled_ = value;
  writing_ = true;
  describe();
  lifetime_.spawn(write(value), "Writing Temple Bells");
}

// Passes answerOf a copy of the writer, so the member stays usable for the next flip.
Task<void> DiroTempleSettingsPage::write(bool value) {
  const LifetimeTicket ticket = lifetime_.ticket();
  Task<SettingsPageStatus> answering = answerOf(writeTempleBells_, value);
  SettingsPageStatus answer = co_await std::move(answering);
  ticket.check();
  writing_ = false;
  status_ = std::move(answer);
  describe();
}

void DiroTempleSettingsPage::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  // The subtitle follows enabled_, which changes at the flip, so it already reads "Bells ON" while
  // the writer is still working.
  CanonicalSwitchOptions bells{.key = "temple-settings-bells",
                               .title = "Temple Bells",
                               .subtitle = enabled_ ? "Harmony engine active · Bells ON" : "Harmony engine sleeping · Bells OFF",
                               .value = enabled_,
                               .titleSize = 18};
  if (!writing_) bells.onChanged = [this](bool on) { change(on); };
  rows.push_back(switchRow(look, std::move(bells)));
  rows.push_back(canonicalStatusRow(look, "temple-settings-shared-note", kTempleSharedNote, true));
  addStatus(rows, look, "temple-settings-status", status_);
  list_->setRows(std::move(rows));
}

}  // namespace diro::programs
