#pragma once

// DiroDashPresentation: the visual style, the night flag and the temple-cube flag that every
// page reads, with the callbacks that change them. The root attaches one above the whole
// application; pages find it with maybeOf.

#include <diro/ui/scope.h>

#include <functional>
#include <string>

namespace diro::dashboard {

enum class DiroDashVisualStyle { royalLinen, cloudWhite };

// The colours of one style and time of day.
struct DiroDashPalette {
  std::string background;
  std::string surface;
  std::string panel;
  std::string ink;
  std::string muted;
  std::string primary;
  std::string action;
  std::string softAccent;
  std::string border;
};

// The application theme: a palette and the GTK style sheet made from it.
struct DiroDashTheme {
  DiroDashPalette palette;
  std::string css;
};

class DiroDashPresentation {
 public:
  struct Settings {
    DiroDashVisualStyle style = DiroDashVisualStyle::royalLinen;
    std::function<void(DiroDashVisualStyle)> onStyleChanged;
    bool night = false;
    std::function<void(bool)> onNightChanged;
    bool templeCube = false;
    std::function<void(bool)> onTempleCubeChanged;
  };

  explicit DiroDashPresentation(Settings settings) : settings_(std::move(settings)) {}

  // Replaces the values (the root calls it on every rebuild).
  void update(Settings settings) { settings_ = std::move(settings); }

  DiroDashVisualStyle style() const { return settings_.style; }
  bool night() const { return settings_.night; }
  bool templeCube() const { return settings_.templeCube; }
  DiroDashPalette palette() const { return themeFor(style(), night()).palette; }

  void setStyle(DiroDashVisualStyle style) const;
  void setNight(bool night) const;
  void setTempleCube(bool enabled) const;

  static DiroDashTheme themeFor(DiroDashVisualStyle style, bool night);

  ui::ScopeAttachment attachTo(Gtk::Widget& host) { return ui::Scope<DiroDashPresentation>::attach(host, *this); }
  static DiroDashPresentation* maybeOf(const Gtk::Widget& widget) {
    return ui::Scope<DiroDashPresentation>::maybeOf(widget);
  }

 private:
  Settings settings_;
};

}  // namespace diro::dashboard
