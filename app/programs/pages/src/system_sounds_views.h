#pragma once

// The System Sounds page's own views: the theme cards, the volume row, the essential test
// button and the redacted diagnostics card. Each is drawn from the page's look and what it is
// given; the volume row alone follows the page's model by itself, so the slider is never taken
// apart under a finger that drags it.

#include "program_look.h"

#include <diro/platform/listener_list.h>
#include <diro/programs/system_sounds_model.h>
#include <diro/programs/system_sounds_text.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::programs {

struct ThemeCardOptions {
  const DiroSystemSoundsThemeInfo* theme = nullptr;
  bool selected = false;
  bool previewing = false;
  // None: that part is disabled.
  std::function<void()> onSelect;
  std::function<void()> onPreview;
};
// Keyed "os-sound-theme-<id>-card"; its tappable part "os-sound-theme-<id>", the check mark of
// the selected theme "os-sound-selected-<id>", the preview button "os-sound-preview-<id>".
std::unique_ptr<Gtk::Widget> themeCard(const ProgramLook& look, ThemeCardOptions options);

// The volume icon, the slider ("os-sound-volume", whole steps 0 to 100) and the value
// ("os-sound-volume-value", the draft rounded, then "%"). While the thumb is dragged the model's
// draft follows it; letting go (or a key) commits the value rounded. Enabled while `enabled`.
class VolumeRow : public Gtk::Box {
 public:
  using Commit = std::function<void(int volume)>;
  VolumeRow(const ProgramLook& look, DiroSystemSoundsModel& model, bool enabled, Commit commit);

  Gtk::Scale& slider() { return slider_; }

 private:
  void follow();
  void moved();
  void released();

  DiroSystemSoundsModel& model_;
  Commit commit_;
  std::function<void(double)> draft_;
  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  Gtk::Scale slider_;
  Gtk::Label* value_ = nullptr;
  bool dragging_ = false;
  bool following_ = false;
  platform::Subscription changes_;
};

struct EssentialTestButtonOptions {
  bool running = false;
  bool stopping = false;
  // None: disabled.
  std::function<void()> action;
};
// "Run essential sound test", or "Stop essential test" on red while the test runs (keyed
// "os-sound-stop-test" then); a small progress ring replaces the icon while stopping.
std::unique_ptr<Gtk::Widget> essentialTestButton(const ProgramLook& look, EssentialTestButtonOptions options);

// "Diagnostics are waiting for the OS sound controller." without a snapshot; with one, the
// redacted lines under a shield and "Redacted diagnostics". Keyed "os-sound-diagnostics", its
// lines "os-sound-diagnostics-<role>" and "os-sound-failure-<n>" (newest first from 0).
std::unique_ptr<Gtk::Widget> diagnosticsCard(const ProgramLook& look,
                                             const std::optional<sound::DiroOsSoundDiagnosticsSnapshot>& snapshot,
                                             bool testRunning);

}  // namespace diro::programs
