/*
 * Lets the user choose a ready-made emoji animation or build one from single faces, and passes its
 * frames in encoded form to the send_ callback. build() makes both tabs and the bottom area once;
 * after that, handlers change the selection, the custom frames or the status and call a refresh
 * method to show it. refreshCreate() redraws the custom frames and ends in refreshBottom(), which
 * works out labels and button states. An accepted send pops the page with true; otherwise the page
 * stays with a message and can send again.
 */
#include <diro/messenger/pages/emoji_picker.h>

#include <diro/dashboard/community_colors.h>

#include <diro/messenger/emoji_wire.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <gtkmm/scrolledwindow.h>

namespace diro::messenger {

namespace {

constexpr const char* kNotConfirmed = "The send was not confirmed. Check your chat before retrying.";

}  // namespace

// selected_ points into the list returned by diroEmojiAnimations(). That list must not be empty
// and must keep its address, because the selected tile is recognised by comparing pointers.
DiroAnimatedEmojiPicker::DiroAnimatedEmojiPicker(Send send, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      send_(std::move(send)),
      clock_(clock),
      selected_(&diroEmojiAnimations().front()) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-animated-emoji-picker");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

DiroAnimatedEmojiPicker::~DiroAnimatedEmojiPicker() = default;

Gtk::Button& DiroAnimatedEmojiPicker::tile(const std::string& glyph, const std::string& label, int glyphSize, int height,
                                           bool selected, const std::string& key) {
  const VeshColors c = VeshColors::of(*this);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* face = Gtk::make_managed<DiroEmojiGlyph>(glyph, glyphSize);
  face->set_size_request(-1, height);
  column->pack_start(*face, Gtk::PACK_SHRINK);
  // The preset grid passes 38, so its tiles get a caption. The faces come with 34 and show the
  // glyph alone, with the label still in the tooltip and the accessible name.
  if (glyphSize == 38) {
    Gtk::Label& name = veshText(label, c.ink, 11, 600);
    name.set_xalign(0.5);
    name.set_justify(Gtk::JUSTIFY_CENTER);
    name.set_lines(2);
    name.set_ellipsize(Pango::ELLIPSIZE_END);
    name.set_max_width_chars(12);
    column->pack_start(name, Gtk::PACK_SHRINK);
  }
  column->set_border_width(8);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*column);
  button->set_tooltip_text(label);
  if (auto accessible = button->get_accessible()) accessible->set_name(label);
  styleTile(*button, selected);
  ui::setKey(*button, key);
  return *button;
}

// Separate from tile() so that a change of selection can restyle the existing buttons instead of
// making them again.
void DiroAnimatedEmojiPicker::styleTile(Gtk::Button& button, bool selected) {
  const VeshColors c = VeshColors::of(*this);
  ui::setOwnLook(button, std::string("border-radius: ") + (c.awake ? "10" : "20") + "px; background: " +
                             ui::cssColor(selected ? c.softAccent : c.surface) + "; border: 1px solid " +
                             ui::cssColor(selected ? c.action : c.border) + "; padding: 0;");
}

// The widgets are managed, so the caller has to pack the returned column into a container, which
// then owns it. frames may be empty: the Create tab calls this before a face has been tapped.
Gtk::Widget& DiroAnimatedEmojiPicker::preview(const std::vector<std::string>& frames, const std::string& label,
                                              const std::string& key) {
  const VeshColors c = VeshColors::of(*this);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto* emoji = Gtk::make_managed<DiroAnimatedEmoji>(frames, 96, std::chrono::milliseconds(380), label, clock_);
  ui::setKey(*emoji, key);
  emoji->set_halign(Gtk::ALIGN_CENTER);
  auto& box = veshCard(*emoji, c.panel, 24, c.border);
  box.set_size_request(170, 170);
  box.set_halign(Gtk::ALIGN_CENTER);
  column->pack_start(box, Gtk::PACK_SHRINK);
  Gtk::Label& name = veshText(label, c.ink, 16, 700);
  name.set_xalign(0.5);
  column->pack_start(name, Gtk::PACK_SHRINK);
  return *column;
}

void DiroAnimatedEmojiPicker::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  const VeshColors c = VeshColors::of(*this);

  // The tab bar under the title.
  auto* tabBar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  tabBar->set_homogeneous(true);
  tabBar->set_margin_start(12);
  tabBar->set_margin_end(12);
  const char* names[2] = {"Animated", "Create"};
  for (int i = 0; i < 2; ++i) {
    tabButtons_[i] = Gtk::make_managed<Gtk::Button>(names[i]);
    ui::setKey(*tabButtons_[i], std::string("vesh-emoji-tab-") + names[i]);
    tabButtons_[i]->signal_clicked().connect([this, i] { showTab(i); });
    tabBar->pack_start(*tabButtons_[i]);
  }
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  header->pack_start(veshAppBar(*this, "Animated Emojis", "KAELO ONLINE"), Gtk::PACK_SHRINK);
  header->pack_start(*tabBar, Gtk::PACK_SHRINK);

  // Animated tab.
  auto* presets = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  presets->set_border_width(16);
  presets->pack_start(presetPreview_, Gtk::PACK_SHRINK);
  auto* presetGrid = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 10, .runSpacing = 10, .alignment = ui::WrapAlignment::center});
  const auto& all = diroEmojiAnimations();
  // Tiles are added in list order, so presetTiles_[k] belongs to entry k. The click handler relies
  // on that when it restyles them.
  for (const DiroEmojiAnimation& preset : all) {
    Gtk::Button& button = tile(preset.frames.front(), preset.label, 38, 48, &preset == selected_,
                               "vesh-emoji-preset-" + preset.identifier);
    button.set_size_request(100, 110);
    // preset names the list entry itself, so the captured reference stays valid after the loop for
    // as long as the list does.
    button.signal_clicked().connect([this, &preset] {
      // The choice is frozen during a send, so the page keeps showing the animation that is on its
      // way.
      if (sending_) return;
      selected_ = &preset;
      status_.reset();
      const auto& list = diroEmojiAnimations();
      for (std::size_t k = 0; k < presetTiles_.size(); ++k) styleTile(*presetTiles_[k], &list[k] == selected_);
      ui::removeAndDestroyChildren(presetPreview_);
      presetPreview_.pack_start(preview(selected_->frames, selected_->label, "vesh-emoji-preset-preview"), Gtk::PACK_SHRINK);
      presetPreview_.show_all();
      refreshBottom();
    });
    presetTiles_.push_back(&button);
    presetGrid->add(button);
  }
  presets->pack_start(*presetGrid, Gtk::PACK_SHRINK);
  auto* presetScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  presetScroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  presetScroll->add(*presets);
  ui::setKey(*presetScroll, "vesh-emoji-presets-scroll");
  presetPreview_.pack_start(preview(selected_->frames, selected_->label, "vesh-emoji-preset-preview"), Gtk::PACK_SHRINK);

  // Create tab.
  auto* create = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  create->set_border_width(16);
  create->pack_start(customPreview_, Gtk::PACK_SHRINK);
  ui::setKey(strip_, "vesh-emoji-custom-frames");
  strip_.set_size_request(-1, 64);
  create->pack_start(strip_, Gtk::PACK_SHRINK);
  auto* edits = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  edits->set_homogeneous(true);
  clear_ = Gtk::make_managed<Gtk::Button>("Clear");
  ui::setKey(*clear_, "vesh-emoji-clear");
  clear_->signal_clicked().connect([this] {
    custom_.clear();
    status_.reset();
    refreshCreate();
  });
  undo_ = Gtk::make_managed<Gtk::Button>("Undo");
  ui::setKey(*undo_, "vesh-emoji-undo");
  undo_->signal_clicked().connect([this] {
    // pop_back() on an empty vector is undefined behaviour, so the handler tests for it even
    // though refreshBottom() disables the button then.
    if (!custom_.empty()) custom_.pop_back();
    status_.reset();
    refreshCreate();
  });
  edits->pack_start(*clear_);
  edits->pack_start(*undo_);
  create->pack_start(*edits, Gtk::PACK_SHRINK);
  auto* faceGrid = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 10, .runSpacing = 10, .alignment = ui::WrapAlignment::center});
  const auto& faces = diroEmojiFaces();
  for (std::size_t i = 0; i < faces.size(); ++i) {
    Gtk::Button& button = tile(faces[i], faces[i], 34, 40, false, "vesh-emoji-face-" + std::to_string(i));
    button.set_size_request(64, 56);
    button.signal_clicked().connect([this, face = faces[i]] { addFrame(face); });
    faceGrid->add(button);
  }
  create->pack_start(*faceGrid, Gtk::PACK_SHRINK);
  auto* createScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  createScroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  createScroll->add(*create);
  ui::setKey(*createScroll, "vesh-emoji-create-scroll");

  // showTab() picks the visible child by these names, so both places have to change together.
  tabs_.add(*presetScroll, "animated");
  tabs_.add(*createScroll, "create");

  // The bottom area.
  auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  bottom->set_border_width(12);
  count_ = &veshText("", c.muted, 12, 600);
  count_->set_xalign(0.5);
  ui::setKey(*count_, "vesh-emoji-frame-count");
  // Keeps the show_all() below from revealing the label, as refreshBottom() decides when it is
  // visible. The status line is handled the same way.
  count_->set_no_show_all(true);
  statusLine_ = &veshText("", c.ink, 13);
  statusLine_->set_xalign(0.5);
  statusLine_->set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(*statusLine_, "vesh-emoji-send-status");
  statusLine_->set_no_show_all(true);
  sendButton_ = Gtk::make_managed<Gtk::Button>("Send Animation");
  sendButton_->set_size_request(-1, 56);
  ui::setOwnLook(*sendButton_, "background: " + ui::cssColor(c.action) + "; color: " +
                                   ui::cssColor(dashboard::diroAccentInk(c.action)) + "; border-radius: 16px; font-weight: 700;");
  sendButton_->signal_clicked().connect([this] { lifetime_.spawn(send(), "Sending an animated emoji"); });
  bottom->pack_start(*count_, Gtk::PACK_SHRINK);
  bottom->pack_start(*statusLine_, Gtk::PACK_SHRINK);
  bottom->pack_start(*sendButton_, Gtk::PACK_SHRINK);

  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(tabs_, Gtk::PACK_EXPAND_WIDGET);
  body->pack_start(*bottom, Gtk::PACK_SHRINK);
  scaffold_->setParts(header, std::move(body));
  scaffold_->show_all();
  // All widgets exist by now. refreshCreate() fills the Create tab for an empty animation, and
  // showTab(0) colours the tab buttons and brings the bottom area in line with the Animated tab.
  refreshCreate();
  showTab(0);
}

void DiroAnimatedEmojiPicker::showTab(int tab) {
  // Stored before refreshBottom() runs, which reads tab_ to choose the button's label and key and
  // to show or hide the frame count.
  tab_ = tab;
  // The hidden tab is not mapped, so its emoji stand still.
  tabs_.set_visible_child(tab == 0 ? "animated" : "create");
  const VeshColors c = VeshColors::of(*this);
  for (int i = 0; i < 2; ++i) {
    ui::setOwnLook(*tabButtons_[i], "color: " + ui::cssColor(i == tab ? c.action : c.muted) +
                                        "; font-weight: 700; border: none; border-bottom: 2px solid " +
                                        ui::cssColor(i == tab ? c.action : 0x00000000) + "; background: none;");
  }
  refreshBottom();
}

void DiroAnimatedEmojiPicker::refreshCreate() {
  const VeshColors c = VeshColors::of(*this);
  // The preview and the strip are both made anew from custom_, so this method has to follow each
  // change to it.
  ui::removeAndDestroyChildren(customPreview_);
  customPreview_.pack_start(preview(custom_, "Your animation", "vesh-emoji-custom-preview"), Gtk::PACK_SHRINK);
  customPreview_.show_all();
  ui::removeAndDestroyChildren(strip_);
  if (custom_.empty()) {
    Gtk::Label& hint = veshText("Tap emojis below to build your animation", c.muted, 13);
    hint.set_xalign(0.5);
    strip_.pack_start(hint, Gtk::PACK_EXPAND_WIDGET);
  } else {
    for (const std::string& frame : custom_) {
      auto* glyph = Gtk::make_managed<DiroEmojiGlyph>(frame, 34);
      glyph->set_size_request(56, 56);
      strip_.pack_start(*glyph, Gtk::PACK_SHRINK);
    }
  }
  strip_.show_all();
  refreshBottom();
}

void DiroAnimatedEmojiPicker::refreshBottom() {
  // The pointers used below are set in build(), with sendButton_ the last of them, so testing it
  // covers the others.
  if (!built_ || !sendButton_) return;
  const bool create = tab_ == 1;
  count_->set_visible(create);
  count_->set_text(std::to_string(custom_.size()) + "/5 frames");
  statusLine_->set_visible(status_.has_value());
  statusLine_->set_text(status_.value_or(""));
  ui::setKey(*sendButton_, create ? "vesh-emoji-send-custom" : "vesh-emoji-send-preset");
  sendButton_->set_label(sending_ ? "Sending…" : create ? "Send Custom Animation" : "Send Animation");
  // A custom animation needs at least 2 frames: with 1 the button is disabled, with 2 it is
  // enabled. On the Animated tab only a running send disables it.
  sendButton_->set_sensitive(!sending_ && !(create && custom_.size() < 2));
  // Clear and Undo are locked during a send as well, so the frames on screen stay the ones being
  // sent.
  const bool edits = !sending_ && !custom_.empty();
  clear_->set_sensitive(edits);
  undo_->set_sensitive(edits);
}

void DiroAnimatedEmojiPicker::addFrame(const std::string& face) {
  if (sending_) return;
  // At the limit the face is refused and custom_ stays unchanged, so refreshing the bottom area is
  // enough to show the message.
  if (custom_.size() >= kDiroMaxEmojiFrames) {
    status_ = kMaximum;
    refreshBottom();
    return;
  }
  custom_.push_back(face);
  status_.reset();
  refreshCreate();
}

platform::Task<void> DiroAnimatedEmojiPicker::send() {
  // Repeats the rule that disables the button, so a call that does not come from an enabled button
  // starts neither a second send nor one with too few frames.
  if (sending_ || (tab_ == 1 && custom_.size() < 2)) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The tab that is open at this moment decides what is sent: the preset's frames on tab 0, the
  // user's own on tab 1.
  const std::vector<std::string> frames = tab_ == 0 ? selected_->frames : custom_;
  // Has to be set before the wait, so that further taps find it and the button reads Sending… in
  // the meantime.
  sending_ = true;
  status_.reset();
  refreshBottom();
  std::optional<DiroEmojiSendAnswer> answer;
  try {
    // Encoding stands inside the try, so a failure there ends in the same message as a failed
    // send.
    const std::string wire = DiroEmojiWire::encode(frames);
    answer = co_await send_(wire);
  } catch (const std::exception&) {
  }
  ticket.check();
  if (answer && answer->accepted) {
    // sending_ stays true on this path, so the button remains disabled while the page goes away.
    ui::Navigator::of(*this).pop(true);
    co_return;
  }
  sending_ = false;
  // A refusal brings its own message. Without an answer it is unknown whether the send went
  // through, so the text asks the user to check the chat before trying again.
  status_ = answer ? answer->message : std::string(kNotConfirmed);
  refreshBottom();
}

}  // namespace diro::messenger
