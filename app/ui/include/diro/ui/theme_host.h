#pragma once

// ThemeHost: the application theme in force. The root owns one, attaches it above every page
// and gives it each new theme; the host installs the theme's style sheet for the screen and
// tells its listeners. Theme::of finds the theme from any widget.
//
// A change animates over a duration (200 ms at the root). The style sheet switches at once;
// readers of an extension get what its lerp() gives at that moment of the change, measured on
// the host's clock, so a test moves through a change with a manual clock.

#include <diro/platform/change_notifier.h>
#include <diro/platform/timer.h>
#include <diro/ui/scope.h>
#include <diro/ui/theme_data.h>

#include <chrono>
#include <memory>
#include <string>

namespace diro::ui {
namespace detail {
class ScreenSheet;
}  // namespace detail

class ThemeHost : public platform::ChangeNotifier {
 public:
  explicit ThemeHost(platform::Clock& clock = platform::systemClock());
  // A host that installs no style sheet: its owner puts the theme's sheet where it applies
  // (SubtreeTheme scopes it to its subtree).
  struct WithoutSheet {};
  ThemeHost(platform::Clock& clock, WithoutSheet);
  ~ThemeHost() override;

  // Puts `theme` in force; extensions move from the previous theme's over `duration`.
  void setTheme(ThemeData theme, std::chrono::milliseconds duration = std::chrono::milliseconds(0));
  // As above, keeping the very theme object (themes derived per object look it up by identity).
  void setTheme(std::shared_ptr<const ThemeData> theme,
                std::chrono::milliseconds duration = std::chrono::milliseconds(0));
  const ThemeData& theme() const { return *theme_; }
  const std::shared_ptr<const ThemeData>& sharedTheme() const { return theme_; }

  // The extension of type T as readers see it now (null when the theme carries none).
  template <class T>
  std::shared_ptr<const T> extension() const {
    return std::static_pointer_cast<const T>(extensionOfType(std::type_index(typeid(T))));
  }
  std::shared_ptr<const ThemeExtension> extensionOfType(std::type_index type) const;

  ScopeAttachment attachTo(Gtk::Widget& host) { return Scope<ThemeHost>::attach(host, *this); }
  // The nearest host above `widget`, else the application's host, else null.
  static ThemeHost* maybeOf(const Gtk::Widget& widget);

  // Makes this the application's theme: the one widgets outside every attached host (another
  // window, a widget not yet placed) read. Ends when this host is destroyed.
  void makeApplicationTheme();

 private:
  platform::Clock& clock_;
  bool installsSheet_ = true;
  std::shared_ptr<const ThemeData> theme_;
  std::shared_ptr<const ThemeData> previous_;
  std::chrono::steady_clock::time_point changeStart_;
  std::chrono::milliseconds changeDuration_{0};
  std::unique_ptr<detail::ScreenSheet> sheet_;
};

class Theme {
 public:
  // The theme of the nearest host above `widget`; outside every host, the empty default theme
  // (no extensions).
  static const ThemeData& of(const Gtk::Widget& widget);
  // The same theme as the shared object the host holds (a fresh empty one outside every host).
  static std::shared_ptr<const ThemeData> sharedOf(const Gtk::Widget& widget);
  // The extension of type T for `widget` as readers see it now; null when there is none.
  template <class T>
  static std::shared_ptr<const T> extensionOf(const Gtk::Widget& widget) {
    if (ThemeHost* host = ThemeHost::maybeOf(widget)) return host->extension<T>();
    return nullptr;
  }
};

}  // namespace diro::ui
