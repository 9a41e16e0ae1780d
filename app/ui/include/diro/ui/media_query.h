#pragma once

// MediaQuery: what pages know of the screen: its size in logical pixels, the safe-area insets
// that system bars or a notch take from it, and the view insets that the on-screen keyboard
// covers. The root attaches one; outside it, the size is that of the widget's window and there
// are no insets. Whether the on-screen keyboard is open also follows the window: a window
// shorter than its full height at its width (see keyboard_inset.h) has it open. Text scale
// comes from the text-size scope and "animations disabled" from the frame ticker's setting, one
// source each.

#include <diro/platform/change_notifier.h>
#include <diro/ui/scope.h>

namespace diro::ui {

struct SafeAreaInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};

struct MediaQueryData {
  double width = 0;
  double height = 0;
  SafeAreaInsets padding;
  // What the on-screen keyboard covers of the screen (its bottom above all).
  SafeAreaInsets viewInsets;
  // How much shorter the window is than its full height (the keyboard shrank it); filled in
  // by of().
  double windowShrink = 0;

  // The on-screen keyboard is open: it covers the bottom or the window shrank for it.
  bool keyboardOpen() const { return viewInsets.bottom > 0 || windowShrink > 0; }
  bool operator==(const MediaQueryData&) const = default;
};

class MediaQuery : public platform::ChangeNotifier {
 public:
  explicit MediaQuery(MediaQueryData data = {}) : data_(data) {}

  const MediaQueryData& data() const { return data_; }
  // Notifies when the data changed.
  void update(MediaQueryData data);

  ScopeAttachment attachTo(Gtk::Widget& host) { return Scope<MediaQuery>::attach(host, *this); }
  static MediaQuery* maybeOf(const Gtk::Widget& widget) { return Scope<MediaQuery>::maybeOf(widget); }

  // The media data for `widget`: the nearest MediaQuery, else its window's size.
  static MediaQueryData of(const Gtk::Widget& widget);

 private:
  MediaQueryData data_;
};

}  // namespace diro::ui
