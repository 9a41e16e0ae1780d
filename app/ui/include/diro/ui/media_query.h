#pragma once

// MediaQuery: what pages know of the screen: its size in logical pixels and the safe-area
// insets that system bars or a notch take from it. The root attaches one; outside it, the
// size is that of the widget's window and there are no insets. Text scale comes from the
// text-size scope and "animations disabled" from the frame ticker's setting, one source each.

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
