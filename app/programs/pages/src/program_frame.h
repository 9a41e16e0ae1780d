#pragma once

// NativeProgramFrame: the frame of every personal program's page. A header with the program's
// icon box, title and subtitle (and a trailing control when given) over the page's body, in the
// phone scaffold with the "Diro Home" bar above it.
//
// On a phone the page background, a header bar in the panel colour with a border below it, a
// 52 x 52 icon box, the title in 22-pixel semibold on one line and the subtitle in 13 pixels on
// at most two. Where the tablet rule gives a palette (760 pixels and more) the title is 32 pixels
// in "Libre Caslon Display" over a 15-pixel subtitle, a one-pixel divider follows, and the whole
// column sits in the input programs' tablet frame.
//
// The frame has no back button: the system back gesture (or key) never removes the page but
// runs the back action while the page is the one shown; a page with inner views steps back
// through them there. The scaffold is keyed "native-account-personal-" + the program id.

#include "program_chrome.h"
#include "program_look.h"

#include <diro/dashboard/phone_scaffold.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::ui {
class DecoratedBox;
}

namespace diro::programs {

struct NativeProgramFrameOptions {
  std::string programId;
  std::string title;
  std::string subtitle;
  std::string icon;
  std::function<void()> onBack;
  std::function<void()> onHome;
  // Shown at the right end of the header; none by default.
  std::unique_ptr<Gtk::Widget> trailing;
  // Runs after the frame took a new look (first when it comes into a window), for pages that
  // build their rows from it.
  std::function<void(const ProgramLook& look)> lookChanged;
};

class NativeProgramFrame : public Gtk::Box {
 public:
  NativeProgramFrame(NativeProgramFrameOptions options, std::unique_ptr<Gtk::Widget> body);
  ~NativeProgramFrame() override;

  const ProgramLook& look() const { return watch_.look(); }
  void setTitle(const std::string& title);

  Gtk::Label& titleLabel() { return *title_; }
  Gtk::Label& subtitleLabel() { return *subtitle_; }
  dashboard::DiroPhoneScaffold& scaffold() { return chrome_->scaffold(); }

 private:
  void applyLook(const ProgramLook& look);

  NativeProgramFrameOptions options_;
  std::unique_ptr<ProgramChrome> chrome_;
  ui::DecoratedBox* header_ = nullptr;
  Gtk::Box* headerRow_ = nullptr;
  ui::DecoratedBox* iconBox_ = nullptr;
  Gtk::Box* texts_ = nullptr;
  Gtk::Label* title_ = nullptr;
  Gtk::Label* subtitle_ = nullptr;
  ui::DecoratedBox* divider_ = nullptr;
  ProgramLookWatch watch_;
};

class ProgramList;

// A page's frame over a new program list keyed `listKey` (`list` is set to it), whose rows are
// built again in each new look; packed into `page`, which it fills, and shown.
std::unique_ptr<NativeProgramFrame> programFrameOverList(Gtk::Box& page, const std::string& listKey,
                                                         ProgramList*& list, NativeProgramFrameOptions options);

}  // namespace diro::programs
