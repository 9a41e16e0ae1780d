#pragma once

// The chat pane's message pieces, coloured by the dashboard presentation's palette.
// DiroMessageBubble: one message, the user's on the right ("YOU" or the account's name) and the
// persona's on the left, at most 720 px wide; assistive technology reads it as one element,
// "<label> said: <text>". DiroAdapterStatus: the pane's one status sentence, a rounded card at
// the start of the line, at most 320 px wide, light text on a dark ground, bordered in the
// persona's accent at 42 % opacity.

#include <diro/ui/color.h>
#include <diro/ui/decorated_box.h>

#include <gtkmm/label.h>

#include <string>

namespace diro::shell {

class DiroMessageBubble : public ui::DecoratedBox {
 public:
  static constexpr double kMaxWidth = 720;

  struct Options {
    std::string text;
    bool isUser = false;
    std::string userLabel;       // blank: "You"
    std::string assistantLabel;  // the persona's title
    ui::Argb accent = 0xFFFFD700;
  };
  explicit DiroMessageBubble(Options options);

  // The label as the top line shows it, before capitals.
  const std::string& label() const { return label_; }
  bool isUser() const { return isUser_; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  void recolor();
  std::string label_;
  bool isUser_;
  Gtk::Widget* icon_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Label* text_ = nullptr;
};

class DiroAdapterStatus : public ui::DecoratedBox {
 public:
  static constexpr double kMaxWidth = 320;
  DiroAdapterStatus(const std::string& text, ui::Argb accent);
};

}  // namespace diro::shell
