#pragma once

// VeshMessageBubble: one message of a thread or a room: a plain or prayer text, an animated
// emoji ("EMOJI:" texts), or a merged bubble of several messages, over a footer naming the
// sender. It only draws; the page decides what a press or a drop does.

#include <diro/messenger/pages/animated_emoji.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/messenger/social_records.h>

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {

struct VeshMessageBubbleOptions {
  DiroSocialMessage message;
  // The bubble's loaded parts in bubble order, the message first; two or more draw a merge.
  std::vector<DiroSocialMessage> parts;
  // Rooms: the footer is a button that opens the author.
  std::function<void()> authorAction;
  bool opening = false;
  // The box takes exactly the bubble's size (a thread); else it spans the row.
  bool shrink = true;
  platform::Clock* clock = nullptr;
};

class VeshMessageBubble : public Gtk::Box {
 public:
  VeshMessageBubble(const Gtk::Widget& context, VeshMessageBubbleOptions options);

  // A dragged bubble hovers over this one: the border takes the action colour.
  void setHighlight(bool highlight);
  bool highlighted() const { return highlight_; }
  const DiroSocialMessage& message() const { return options_.message; }
  // The frames when the text is an animated emoji, else none.
  const std::optional<std::vector<std::string>>& frames() const { return frames_; }
  ui::DecoratedBox& card() { return *card_; }

 private:
  ui::BoxDecoration decoration() const;

  VeshMessageBubbleOptions options_;
  VeshColors colors_;
  std::optional<std::vector<std::string>> frames_;
  ui::DecoratedBox* card_ = nullptr;
  bool highlight_ = false;
};

}  // namespace diro::messenger
