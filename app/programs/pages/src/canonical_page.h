#pragma once

// CanonicalPage: the page every profile program (Zozada Vivo, the Temple Team rooms, Diagnostics
// & Settings and the pages they open) is built from. A header with the title over the subtitle
// (4 pixels apart), a one-pixel divider, and the body filling the rest, in the programs' chrome
// (program_chrome.h) with the "Diro Home" bar.
//
// On a phone the title is 23 pixels over a 13-pixel subtitle, in the community palette's
// colours when one is in scope, else the appearance's fixed dark ones. Where the tablet rule
// gives a palette (760 pixels and more) the title is 32 pixels in "Libre Caslon Display" over
// a 15-pixel subtitle, and the whole column sits in the input programs' tablet frame.
//
//   page_ = canonicalPageOverList(*this, "rud-diagnostics-list", list_,
//                                 {.title = "RUD Diagnostics", .subtitle = "...", .onBack = back, .onHome = home});

#include "program_chrome.h"
#include "program_look.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::ui {
class DecoratedBox;
}

namespace diro::programs {

class ProgramList;

struct CanonicalPageOptions {
  std::string title;
  std::string subtitle;
  // The system back gesture runs it; a page pushed inside a program pops itself.
  std::function<void()> onBack;
  // The "Diro Home" bar runs it.
  std::function<void()> onHome;
  // The body's key; none when empty.
  std::string bodyKey;
  // Runs after the page took a new look (first when it comes into a window), for pages that
  // build their rows from it.
  std::function<void(const ProgramLook& look)> lookChanged;
};

class CanonicalPage : public Gtk::Box {
 public:
  CanonicalPage(CanonicalPageOptions options, std::unique_ptr<Gtk::Widget> body);
  ~CanonicalPage() override;

  const ProgramLook& look() const { return watch_.look(); }
  Gtk::Label& titleLabel() { return *title_; }
  Gtk::Label& subtitleLabel() { return *subtitle_; }
  dashboard::DiroPhoneScaffold& scaffold() { return chrome_->scaffold(); }

 private:
  void applyLook(const ProgramLook& look);

  CanonicalPageOptions options_;
  Gtk::Box* header_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Label* subtitle_ = nullptr;
  ui::DecoratedBox* divider_ = nullptr;
  std::unique_ptr<ProgramChrome> chrome_;
  ProgramLookWatch watch_;
};

// A page over a new program list keyed `listKey` (`list` is set to it), whose rows are built
// again in each new look (after the page's own `lookChanged`); packed into `page`, which it
// fills, and shown.
std::unique_ptr<CanonicalPage> canonicalPageOverList(Gtk::Box& page, const std::string& listKey, ProgramList*& list,
                                                     CanonicalPageOptions options);

}  // namespace diro::programs
