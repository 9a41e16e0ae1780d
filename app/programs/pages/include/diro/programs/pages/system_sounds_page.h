#pragma once

// The System Sounds page: the OS sound theme, the master and group switches, the volume, theme
// previews, the essential sound test and the engine's redacted diagnostics. It changes nothing
// itself: every change goes to the OS sound engine, through the record's sound slots or, for a
// slot the record leaves empty, the engine of the nearest sound scope, and shows once the
// engine has accepted it. "Sound library" (only with a scope's engine) opens the sound gallery.
//
// Every opener (the home's "system/system-sounds", Diagnostics & Settings and System Settings)
// pushes it with diroOpenSystemSounds, on a route named "/settings/system-sounds" that plays no
// page sound; its back gesture pops it and "Diro Home" runs the home action.
//
// Keys: "os-sound-settings-list"; "os-sound-theme-<id>" (and "-card", "os-sound-selected-<id>",
// "os-sound-preview-<id>"); "os-sound-library"; "os-sound-enabled", "os-sound-interaction",
// "os-sound-notification", "os-sound-system", "os-sound-quiet", "os-sound-accessibility"
// (switches, their rows "-row"); "os-sound-volume" and "os-sound-volume-value";
// "os-sound-test-essential" or "os-sound-stop-test"; "os-sound-status"; "os-sound-diagnostics".

#include <diro/programs/canonical_adapters.h>
#include <diro/programs/system_sounds_model.h>
#include <diro/ui/route.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

class DiroSystemSoundsPage : public Gtk::Box {
 public:
  static constexpr const char* kRouteName = "/settings/system-sounds";

  DiroSystemSoundsPage(DiroCanonicalProfileAdapters adapters, std::function<void()> onHome);
  ~DiroSystemSoundsPage() override;

  const DiroSystemSoundsModel& model() const { return model_; }

 private:
  void followScope();
  void describe();
  void openLibrary();
  template <class Operation>
  void run(Operation operation, const char* label);

  DiroSystemSoundsModel model_;
  platform::Subscription changes_;
  platform::Subscription anchoring_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  platform::Lifetime lifetime_;
};

std::unique_ptr<DiroSystemSoundsPage> diroSystemSoundsPage(DiroCanonicalProfileAdapters adapters,
                                                           std::function<void()> onHome);

// The route settings of every opening: named "/settings/system-sounds" and silent.
ui::RouteSettings diroSystemSoundsRouteSettings();

// Pushes the page onto the navigator that holds `context` with those route settings.
ui::RouteResult diroOpenSystemSounds(const Gtk::Widget& context, DiroCanonicalProfileAdapters adapters,
                                     std::function<void()> onHome);

}  // namespace diro::programs
