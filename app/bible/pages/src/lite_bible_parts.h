#pragma once

// What the Lite Bible screens share: their colours (the community palette's, else fixed ones by
// the appearance), the preparation notice, the failure view, the module frame and the top bar.

#include <diro/bible/pages/lite_bible.h>
#include <diro/bible/verse_memory.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/color.h>

#include <gtkmm/label.h>

#include <exception>
#include <memory>
#include <string>

namespace diro::dashboard {
class DiroAppBar;
}

namespace diro::bible::pages {

struct LiteBibleColors {
  ui::Argb accent;       // verse numbers, outlines, the emblem
  ui::Argb border;       // an unselected card's outline
  ui::Argb softAccent;   // the revelation's ground, badges under a palette
  ui::Argb ink;          // text on the page
  ui::Argb surface;      // a card's ground
  bool palette = false;
};
LiteBibleColors liteBibleColors(const Gtk::Widget& context);

// "1,197": thousands grouped with commas.
std::string groupedNumber(long long value);

// Loads `repository`; the failure of the load, or null when it loaded.
platform::Task<std::exception_ptr> loadFailureOf(DiroBibleRepository& repository);

// A label in one of the theme's text styles, wrapping unless `lines` is 1.
Gtk::Label& liteLabel(const std::string& text, const char* styleClass, int lines = 0);
// A chosen verse in brief: its reference in bold over its text cut to `lines` lines.
Gtk::Widget& verseSummary(const RememberedVerse& verse, int lines);
// "Bible integrity check failed" over the failure's own description, centred.
Gtk::Widget& bibleErrorView(std::exception_ptr failure);
// The emblem "Preparing Scripture" beside the shelf's sentence, on a rounded panel.
Gtk::Widget& biblePreparationNotice(const Gtk::Widget& context);
// The page's body in the module frame of `maxWidth`.
Gtk::Widget& liteModuleFrame(std::unique_ptr<Gtk::Widget> body, double maxWidth);
// The top bar titled `title`, with `actions` on the right; `beside` (a chip) stands at the far
// end of the bar.
dashboard::DiroAppBar& liteAppBar(const std::string& title, const std::string& titleKey,
                                  std::vector<Gtk::Widget*> actions = {}, Gtk::Widget* beside = nullptr);
// Pushes `page` on the nearest navigator with the shell's page route.
void pushLitePage(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page, const char* name);

// One verse of a chapter: the verse number and text (selectable), its outline by selection, the
// error line and the revelation under it. A tap selects it; a long press on the selected card
// starts the reveal. While it reveals or holds a revelation or an error its row stays alive
// when scrolled out of view.
class BibleVerseCard : public Gtk::Box {
 public:
  BibleVerseCard(std::string book, int chapter, DiroBibleVerse verse, bool selected, std::function<void()> select,
                 DiroBibleRevealOperation reveal, ui::FrameSource& frames);
  ~BibleVerseCard() override;

  int verse() const { return verse_.number; }
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  bool revealing() const { return revealing_; }

 private:
  platform::Task<void> reveal();
  void restyle();
  void showRevelation();
  void holdState();

  std::string book_;
  int chapter_;
  DiroBibleVerse verse_;
  bool selected_;
  std::function<void()> select_;
  DiroBibleRevealOperation revealOperation_;
  bool revealing_ = false;
  std::optional<std::string> revelation_;
  std::optional<std::string> error_;
  std::unique_ptr<Gtk::Widget> frame_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label text_;
  Gtk::Label errorLine_;
  Gtk::Box revelationSlot_{Gtk::ORIENTATION_VERTICAL};
  ui::FrameSource& frames_;
  // The revelation's fade in; made with its panel, ended before the panel goes.
  std::unique_ptr<ui::AnimationController> fade_;
  Glib::RefPtr<Gtk::GestureMultiPress> tap_;
  Glib::RefPtr<Gtk::GestureLongPress> hold_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::bible::pages
