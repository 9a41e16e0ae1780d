#pragma once

// SubtreeTheme: a container that gives its child a theme of its own. Theme::of below it finds
// that theme, and the theme's style sheet applies to the subtree only (its rules are scoped to
// a style class that only this container carries). Without a theme the child sees the
// inherited one.

#include <diro/ui/scope.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/eventbox.h>

#include <memory>
#include <string>

namespace diro::ui {

class SubtreeTheme : public Gtk::EventBox {
 public:
  SubtreeTheme();
  ~SubtreeTheme() override;

  // Puts `theme` in force below this container; the same object again changes nothing.
  void setTheme(std::shared_ptr<const ThemeData> theme);
  // Lets the child see the inherited theme again.
  void clearTheme();
  // The theme set here, or null.
  const std::shared_ptr<const ThemeData>& theme() const { return theme_; }
  const std::string& cssClass() const { return cssClass_; }

 private:
  std::string cssClass_;
  std::shared_ptr<const ThemeData> theme_;
  std::unique_ptr<ThemeHost> host_;
  ScopeAttachment scope_;
};

}  // namespace diro::ui
