#pragma once

// DiroDashPresentation: the visual style, the night flag and the temple-cube flag that every
// page reads, with the callbacks that ask the owner (the root view) to change them. The root
// attaches one above the whole application and rebuilds it with update(); dependants listen
// and are told only when a value or a callback object changed.

#include <diro/dashboard/dash_palette.h>
#include <diro/platform/change_notifier.h>
#include <diro/ui/callback.h>
#include <diro/ui/scope.h>
#include <diro/ui/theme_data.h>

namespace diro::dashboard {

class DiroDashPresentation : public platform::ChangeNotifier {
 public:
  struct Settings {
    DiroDashVisualStyle visualStyle = DiroDashVisualStyle::royalLinen;
    ui::Callback<DiroDashVisualStyle> onVisualStyleChanged;
    bool night = false;
    ui::Callback<bool> onNightChanged;  // may be empty: then no view offers day or night
    bool templeCubeEnabled = false;
    ui::Callback<bool> onTempleCubeChanged;

    bool operator==(const Settings&) const = default;
  };

  DiroDashPresentation();
  explicit DiroDashPresentation(Settings settings) : settings_(std::move(settings)) {}

  // Replaces the values; dependants are told when any value or callback differs.
  void update(Settings settings);

  DiroDashVisualStyle visualStyle() const { return settings_.visualStyle; }
  bool night() const { return settings_.night; }
  bool templeCubeEnabled() const { return settings_.templeCubeEnabled; }
  const ui::Callback<DiroDashVisualStyle>& onVisualStyleChanged() const { return settings_.onVisualStyleChanged; }
  const ui::Callback<bool>& onNightChanged() const { return settings_.onNightChanged; }
  const ui::Callback<bool>& onTempleCubeChanged() const { return settings_.onTempleCubeChanged; }
  const DiroDashPalette& palette() const { return diroDashPaletteOf(visualStyle(), night()); }

  // The complete application theme of a style by day or at night. Pure: equal arguments give
  // equal themes, each carrying one DiroDashThemeData of those arguments.
  static ui::ThemeData themeFor(DiroDashVisualStyle style, bool night);

  ui::ScopeAttachment attachTo(Gtk::Widget& host) { return ui::Scope<DiroDashPresentation>::attach(host, *this); }
  // The nearest presentation above `widget`, or null.
  static DiroDashPresentation* maybeOf(const Gtk::Widget& widget) {
    return ui::Scope<DiroDashPresentation>::maybeOf(widget);
  }
  // As maybeOf, for views that only live inside one; throws StateError outside.
  static DiroDashPresentation& of(const Gtk::Widget& widget) { return ui::Scope<DiroDashPresentation>::of(widget); }

 private:
  Settings settings_;
};

}  // namespace diro::dashboard
