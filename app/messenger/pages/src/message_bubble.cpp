/*
 * Draws one chat message as a rounded card holding an emoji animation, plain text or a stack of
 * grouped parts, above a footer that is either a label or a button. The constructor builds the
 * whole widget tree once from the options. It decodes the text into frames first, because both the
 * content and decoration() depend on them. setHighlight() later recomputes the decoration and
 * hands it to the same card, leaving the content alone.
 */
#include <diro/messenger/pages/message_bubble.h>

#include <diro/messenger/emoji_wire.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>

#include <set>

namespace diro::messenger {

namespace {

constexpr double kTextSize = 15;

// More than one sender among the parts (a missing sender id counts as one sender of its own).
bool severalSenders(const std::vector<DiroSocialMessage>& parts) {
  // A missing id equals another missing id but no real one. Ids a and a leave one entry, so no
  // names are shown; a and a missing id leave two, so they are.
  std::set<std::optional<std::string>> senders;
  for (const DiroSocialMessage& part : parts) senders.insert(part.senderId);
  return senders.size() > 1;
}

}  // namespace

// Colours are read from context because the bubble has no parent of its own while it is being
// constructed.
VeshMessageBubble::VeshMessageBubble(const Gtk::Widget& context, VeshMessageBubbleOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), options_(std::move(options)), colors_(VeshColors::of(context)) {
  const DiroSocialMessage& message = options_.message;
  frames_ = DiroEmojiWire::decode(message.text);
  ui::setKey(*this, "vesh-message-" + message.id);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_margin_start(13);
  column->set_margin_end(13);
  column->set_margin_top(10);
  column->set_margin_bottom(9);

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 7);
  // Names and footers in the muted colour, where it reads on the bubble's own fill.
  const ui::Argb muted = veshReadable(colors_.muted, message.mine ? colors_.panel : colors_.surface, colors_.ink,
                                     kVeshSmallTextRatio);
  // The emoji animation wins over the prayer look: a prayer whose text decodes to frames gets
  // neither flame nor accent border. decoration() repeats this test, so change the two together.
  const bool prayer = message.isPrayer && !frames_;
  if (prayer) {
    auto* flame = Gtk::make_managed<ui::TintedIcon>("emblem-favorite-symbolic", 18, colors_.accent);
    flame->set_valign(Gtk::ALIGN_START);
    ui::setKey(*flame, "vesh-prayer-mark-" + message.id);
    content->pack_start(*flame, Gtk::PACK_SHRINK);
  }
  if (frames_) {
    auto* emoji = Gtk::make_managed<DiroAnimatedEmoji>(*frames_, 58, std::chrono::milliseconds(350), "Animated emoji",
                                                       options_.clock ? *options_.clock : platform::systemClock());
    ui::setKey(*emoji, "vesh-animated-emoji-" + message.id);
    content->pack_start(*emoji, Gtk::PACK_SHRINK);
  } else if (options_.parts.size() < 2) {
    // With no parts or just one, the message's own text is shown under the message id. Bold accent
    // text for a prayer exists in this branch alone; grouped parts below stay in plain ink even
    // beside the flame.
    Gtk::Label& text = veshText(message.text, prayer ? veshReadable(colors_.accent, message.mine ? colors_.panel : colors_.surface, colors_.ink) : colors_.ink,
                                kTextSize, prayer ? 700 : 400);
    text.set_max_width_chars(34);
    ui::setKey(text, "vesh-message-text-" + message.id);
    content->pack_start(text, Gtk::PACK_EXPAND_WIDGET);
  } else {
    const bool names = severalSenders(options_.parts);
    auto* parts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // The first part gets no gap above it; each later one gets 15 * 1.4 = 21 pixels.
    bool first = true;
    for (const DiroSocialMessage& part : options_.parts) {
      auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      // One text line (15 px at line height 1.4) between parts.
      if (!first) block->set_margin_top(static_cast<int>(kTextSize * 1.4));
      first = false;
      if (names) {
        Gtk::Label& name = veshText(part.senderName, muted, 10);
        ui::setKey(name, "vesh-part-sender-" + part.id);
        block->pack_start(name, Gtk::PACK_SHRINK);
      }
      Gtk::Label& text = veshText(part.text, colors_.ink, kTextSize);
      // The 15px is written out here apart from kTextSize, so a new text size has to be entered in
      // both places.
      ui::setOwnLook(text, "color: " + ui::cssColor(colors_.ink) + "; font-size: 15px; letter-spacing: 0.025px;");
      text.set_max_width_chars(34);
      ui::setKey(text, "vesh-part-text-" + part.id);
      block->pack_start(text, Gtk::PACK_SHRINK);
      parts->pack_start(*block, Gtk::PACK_SHRINK);
    }
    content->pack_start(*parts, Gtk::PACK_EXPAND_WIDGET);
  }
  column->pack_start(*content, Gtk::PACK_SHRINK);

  const std::string footer = message.senderName + " · " + message.detail;
  if (options_.authorAction) {
    auto* author = Gtk::make_managed<Gtk::Button>(options_.opening ? "Opening " + message.senderName + "…" : footer);
    author->set_relief(Gtk::RELIEF_NONE);
    author->set_halign(Gtk::ALIGN_START);
    // While the author is being opened the button is insensitive, so further clicks cannot run
    // authorAction again.
    author->set_sensitive(!options_.opening);
    ui::setKey(*author, "vesh-room-author-" + message.id);
    author->signal_clicked().connect(options_.authorAction);
    author->set_margin_top(5);
    column->pack_start(*author, Gtk::PACK_SHRINK);
  } else {
    Gtk::Label& line = veshText(footer, muted, 10);
    line.set_margin_top(5);
    ui::setKey(line, "vesh-message-footer-" + message.id);
    column->pack_start(line, Gtk::PACK_SHRINK);
  }

  card_ = Gtk::make_managed<ui::DecoratedBox>(decoration());
  card_->add(*column);
  card_->set_size_request(-1, -1);
  // At most 310 wide: the labels wrap at about 34 characters of 15 px text.
  if (message.mine) {
    // Own messages are packed from the end of the row and others from its start; without shrink
    // the card takes the remaining width.
    pack_end(*card_, options_.shrink ? Gtk::PACK_SHRINK : Gtk::PACK_EXPAND_WIDGET);
  } else {
    pack_start(*card_, options_.shrink ? Gtk::PACK_SHRINK : Gtk::PACK_EXPAND_WIDGET);
  }
  show_all();
}

// The border colour is the first that applies of highlight, prayer and plain. A highlighted prayer
// therefore shows the action colour and goes back to accent when the highlight ends.
ui::BoxDecoration VeshMessageBubble::decoration() const {
  const bool prayer = options_.message.isPrayer && !frames_;
  return ui::BoxDecoration{.color = options_.message.mine ? colors_.panel : colors_.surface,
                           .borderRadius = colors_.awake ? 9.9 : 18,
                           .borderColor = highlight_ ? colors_.action : prayer ? colors_.accent : colors_.border,
                           .borderWidth = 1};
}

void VeshMessageBubble::setHighlight(bool highlight) {
  if (highlight == highlight_) return;
  highlight_ = highlight;
  card_->setDecoration(decoration());
}

}  // namespace diro::messenger
