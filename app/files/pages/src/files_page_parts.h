#pragma once

// The pieces every page of the plain file manager is made of: its labels, the app bar with a
// title, the body in the dash module frame, the loading emblem and the centred sentence.

#include <memory>
#include <string>

namespace Gtk {
class Label;
class Widget;
}  // namespace Gtk

namespace diro::dashboard {
class DiroAppBar;
class DiroAlephLoader;
class DiroDashModuleFrame;
}  // namespace diro::dashboard

namespace diro::files::pages {

struct LabelStyle {
  const char* styleClass = "diro-body-large";
  bool centred = false;
  // Lines shown before an ellipsis; 0 wraps freely.
  int maxLines = 0;
};

Gtk::Label& makeLabel(const std::string& text, LabelStyle style = {});
// A sentence in the middle of the page.
Gtk::Widget& centredSentence(const std::string& text, const std::string& key);
// The shared top bar with `title` (keyed `titleKey`, with the title as tooltip when asked).
dashboard::DiroAppBar& titledAppBar(const std::string& title, const std::string& titleKey, bool tooltip = false);
// `body` as a large card on a tablet (at most 1,240 wide), bare on a phone.
dashboard::DiroDashModuleFrame& moduleFrame(std::unique_ptr<Gtk::Widget> body);
// The app-wide loading emblem at the size a page's content uses while it loads.
dashboard::DiroAlephLoader& pageLoadingEmblem();

}  // namespace diro::files::pages
