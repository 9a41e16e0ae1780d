#pragma once

// NativeRouteTile: one tappable entry of an input program's menu. On a phone a rounded tile at
// least 76 px high (corners 7.7 awake, 14 dream) with the title (18 px, heaviest weight), the
// subtitle under it (13 px, at most three lines) and the icon (27 px in a 52 x 52 box) at the
// end; on a tablet a row on a dashboard surface with corners of 24, the title in 24 px
// "Libre Caslon Display", the subtitle (at most three lines) and the icon (28 px). A tap runs
// the action, then the press sound.

#include <diro/boost/pages/native_look.h>

#include <gtkmm/button.h>

#include <functional>
#include <string>

namespace diro::boost {

struct NativeRouteTileOptions {
  std::string key;
  std::string title;
  std::string subtitle;
  std::string icon;
  std::function<void()> onTap;
};

class NativeRouteTile : public Gtk::Button {
 public:
  NativeRouteTile(const NativeLook& look, NativeRouteTileOptions options);
};

}  // namespace diro::boost
