#pragma once

// SubtreeTheme: a container that gives its child a theme of its own. Theme::of below it finds
// that theme, and the theme's style sheet applies to the subtree only (its rules are scoped to
// a style class that only subtrees showing that sheet carry). Without a theme the child sees
// the inherited one.
//
// Parsing a sheet and adding it to the screen (which restyles everything on it) is the largest
// part of opening a themed page, so subtrees whose themes give the same sheet share one
// provider and one style class (SubtreeSheets). Below, the later sheet in the screen's cascade
// wins wherever two apply; a subtree inside another themed subtree therefore always gets a
// sheet added after that subtree's.

#include <diro/platform/timer.h>
#include <diro/ui/scope.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/eventbox.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace diro::ui {
namespace detail {
class ScreenSheet;
}  // namespace detail

class SubtreeTheme;

// The subtree themes' sheets on the screen, one per distinct sheet text (and, rarely, one more
// where nesting needs a later copy). A sheet whose last subtree lets it go stays for `keep`, so
// that the next page of the same look parses and restyles nothing, then leaves the screen with
// the next sheet put on it: taking a sheet off restyles every widget on the screen, which the
// next sheet does anyway, while a sheet's while ending changes no pixel.
class SubtreeSheets {
 public:
  SubtreeSheets(platform::Clock& clock, std::chrono::milliseconds keep);
  ~SubtreeSheets();
  SubtreeSheets(const SubtreeSheets&) = delete;
  SubtreeSheets& operator=(const SubtreeSheets&) = delete;

  // The one every SubtreeTheme uses unless given another: on the system clock, a minute.
  static SubtreeSheets& shared();

  // The sheets on the screen now, those in use and those kept.
  std::size_t sheetCount() const { return sheets_.size(); }

 private:
  friend class SubtreeTheme;
  struct Sheet {
    std::string text;  // the sheet with its scope left as a mark
    std::string cssClass;
    std::unique_ptr<detail::ScreenSheet> screen;  // its place in the cascade: the later wins
    int users = 0;
    platform::TimerHandle expiry;
    bool expired = false;  // unused past its while: leaves with the next sheet added
  };

  // Gives `subtree` a sheet of its text that lies after every other sheet above it, reusing one
  // when one does, then does the same for the themed subtrees below it.
  void place(SubtreeTheme& subtree);
  void placeOne(SubtreeTheme& subtree);
  void release(SubtreeTheme& subtree);
  Sheet& add(const std::string& text);
  void remove(Sheet* sheet);

  platform::Clock& clock_;
  std::chrono::milliseconds keep_;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::vector<SubtreeTheme*> themed_;  // the subtrees holding a sheet
};

class SubtreeTheme : public Gtk::EventBox {
 public:
  SubtreeTheme();
  explicit SubtreeTheme(SubtreeSheets& sheets);
  ~SubtreeTheme() override;

  // Puts `theme` in force below this container; the same object again changes nothing, nor
  // does another object with the same sheet beyond what Theme::of answers.
  void setTheme(std::shared_ptr<const ThemeData> theme);
  // Lets the child see the inherited theme again.
  void clearTheme();
  // The theme set here, or null.
  const std::shared_ptr<const ThemeData>& theme() const { return theme_; }
  // The style class of the sheet in force below this container; empty without a theme.
  const std::string& cssClass() const;

 protected:
  void on_hierarchy_changed(Gtk::Widget* previousToplevel) override;

 private:
  friend class SubtreeSheets;
  SubtreeSheets& sheets_;
  SubtreeSheets::Sheet* sheet_ = nullptr;
  std::string sheetText_;
  std::shared_ptr<const ThemeData> theme_;
  std::unique_ptr<ThemeHost> host_;
  ScopeAttachment scope_;
};

}  // namespace diro::ui
