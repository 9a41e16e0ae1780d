/*
 * Shows a shell's transcript above a command field and passes typed lines to a terminal bridge.
 * The constructor builds the widgets, subscribes to the bridge's events and then starts the shell;
 * from there on onEvent() appends to the transcript, rewrites the label and scrolls to the end.
 * Failures to start or to write are turned into error events, so they take the same path into the
 * transcript. Work that returns to the page is tied to lifetime_, while interrupt and close use
 * the bridge alone and are spawned apart from it.
 */
#include <diro/devices/pages/diro_terminal_screen.h>

#include "utility_button_finish.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/devices/platform_channel_error.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/text_field.h>

#include <pangomm/attrlist.h>

#include <cmath>

namespace diro::devices {
namespace {

// Closes the shell a page started. A terminal that was never attached to the native side has
// none to close: that is no failure to report when its page goes.
platform::Task<void> closeShell(DiroTerminalBridge& bridge) {
  // Both the call and the wait sit inside the try, so an error thrown at either point is looked
  // at. Codes other than "unavailable" go on to whoever runs the task.
  try {
    platform::Task<void> closing = bridge.close();
    co_await std::move(closing);
  } catch (const PlatformChannelError& error) {
    if (error.code() != "unavailable") throw;
  }
}

using ui::Argb;
using ui::WidgetState;

constexpr int kFontPixels = 15;
constexpr double kPhoneLineHeight = 1.3;
constexpr double kTabletLineHeight = 1.5;
constexpr double kTabletMaxWidth = 1280;
// The phone form's panel: near-black with white text, whatever the theme.
constexpr Argb kPhonePanel = 0xFF0B0D0F;
constexpr Argb kPhoneInk = 0xFFFFFFFF;
constexpr Argb kTransparent = 0x00000000;


// The button is managed: the container it is packed into takes it over, and the returned reference
// is valid as long as that container keeps it.
ui::FinishedButton& appBarButton(const char* icon, const char* tooltip, const char* key) {
  auto* button = Gtk::make_managed<ui::FinishedButton>(dashboard::diroItalianActionFinish());
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(tooltip);
  button->get_style_context()->add_class("diro-icon");
  ui::setKey(*button, key);
  return *button;
}

std::string channelFailure(const std::exception& failure) { return failure.what(); }

}  // namespace

// Without a bridge in the dependencies the page uses the shared method-channel instance. A bridge
// passed in is kept by reference and must outlive the page and the closing task its destructor
// starts.
DiroTerminalScreen::DiroTerminalScreen(Dependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      bridge_(dependencies.bridge ? *dependencies.bridge : DiroMethodChannelTerminalBridge::instance()) {
  ui::setKey(*this, "diro-terminal");
  get_style_context()->add_class("diro-scaffold");

  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Needs barSlot_ to exist, and sets interrupt_ and clear_, which applyLook() uses further down.
  buildAppBar();

  text_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*text_, "diro-terminal-text");
  text_->set_selectable(true);
  text_->set_line_wrap(true);
  // Breaks inside a word when it has no other place to. Horizontal scrolling is off below, so a
  // long path without blanks would otherwise force the page wider.
  text_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text_->set_xalign(0);
  text_->set_yalign(0);
  text_->set_valign(Gtk::ALIGN_START);
  text_->set_margin_start(12);
  text_->set_margin_end(12);
  text_->set_margin_top(12);
  text_->set_margin_bottom(12);
  panel_ = Gtk::make_managed<ui::ColoredBox>(kPhonePanel);
  panel_->add(*text_);
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  ui::setKey(*scroller_, "diro-terminal-transcript");
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_->set_vexpand(true);
  scroller_->add(*panel_);
  // A drag over the transcript puts the keyboard away, as scrolling a list does.
  drag_ = Gtk::GestureDrag::create(*scroller_);
  // In the capture phase the scroller sees the drag before the selectable label inside it, which
  // handles drags itself to mark text.
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_update().connect([this](double, double dy) {
    // Less than 8 pixels of vertical travel does not count, so an unsteady tap or a sideways text
    // selection leaves the keyboard up.
    if (std::fabs(dy) < 8) return;
    if (ui::FocusManager* focus = ui::FocusManager::maybeOf(*this); focus && focus->focusedField()) focus->unfocus();
  });

  ui::TextFieldOptions fieldOptions;
  fieldOptions.key = "diro-terminal-input";
  fieldOptions.label = "Command";
  fieldOptions.textInputAction = ui::TextInputAction::send;
  fieldOptions.autocorrect = false;
  fieldOptions.enableSuggestions = false;
  fieldOptions.unfocusOnTapOutside = true;
  fieldOptions.onSubmitted = [this](const std::string&) { send(); };
  auto* field = Gtk::make_managed<ui::TextField>(command_, fieldOptions);
  field->set_hexpand(true);
  auto* sendButton = Gtk::make_managed<Gtk::Button>();
  sendButton->set_image_from_icon_name("go-up-symbolic", Gtk::ICON_SIZE_BUTTON);
  sendButton->set_tooltip_text("Run command");
  sendButton->get_style_context()->add_class("diro-filled");
  sendButton->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*sendButton, "diro-terminal-send");
  sendButton->signal_clicked().connect(sound::DiroOsSoundControls::press(*sendButton, [this] { send(); }));
  auto* inputRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  inputRow->set_border_width(8);
  inputRow->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
  inputRow->pack_start(*sendButton, Gtk::PACK_SHRINK);

  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content->pack_start(*barSlot_, Gtk::PACK_SHRINK);
  content->pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*inputRow, Gtk::PACK_SHRINK);
  dashboard::DiroDashModuleFrame::Options frameOptions;
  frameOptions.maxWidth = kTabletMaxWidth;
  frameOptions.valign = Gtk::ALIGN_FILL;
  auto* frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(content), frameOptions);
  frame->set_vexpand(true);
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();

  applyLook();
  showTranscript();
  // Subscribed before the shell is started, so its first events find a listener; the label already
  // shows the starting text by then.
  subscription_ = bridge_.states().subscribe([this](const DiroTerminalEvent& event) { onEvent(event); });
  lifetime_.spawn(startShell(), "Terminal start");
}

// Everything that could call back into the page ends first: events, the deferred look and scroll,
// then the page's own tasks. The closing task comes last and is handed the bridge, not the page,
// so it can run on after the page is gone.
DiroTerminalScreen::~DiroTerminalScreen() {
  subscription_ = {};
  pendingLook_.cancel();
  pendingScroll_.cancel();
  lifetime_.end();
  // Not waited for: the bridge lives for the whole run.
  platform::spawn(closeShell(bridge_), "Terminal close");
}

platform::Task<void> DiroTerminalScreen::startShell() {
  // Taken before the wait, while the page surely exists; it is what can still be asked afterwards.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::string> failure;
  try {
    platform::Task<void> starting = bridge_.start();
    co_await std::move(starting);
  } catch (const std::exception& error) {
    failure = channelFailure(error);
  }
  // The page may have gone during the wait, so this check comes before any member is touched. It
  // stands outside the try so that nothing it raises is taken for a failed start, which is also
  // why the error text is kept in a local until here.
  ticket.check();
  // The -1 only fills the exit code; onEvent() does not read it for errors.
  if (failure) onEvent(DiroTerminalEvent{DiroTerminalEventKind::error, "Terminal could not start: " + *failure, -1});
}

// An empty field sends nothing, while one holding only blanks is sent. The field is cleared before
// the write finishes, so the next command can be typed at once; if the write fails, the error goes
// to the transcript and the text does not return to the field.
void DiroTerminalScreen::send() {
  const std::string command = command_.text();
  if (command.empty()) return;
  command_.clear();
  lifetime_.spawn(writeLine(command + "\n"), "Terminal input");
}

// Takes the line by value because the coroutine can outlive the temporary string that send()
// builds; a reference would dangle after the first suspension.
platform::Task<void> DiroTerminalScreen::writeLine(std::string line) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::string> failure;
  try {
    platform::Task<void> writing = bridge_.write(std::move(line));
    co_await std::move(writing);
  } catch (const std::exception& error) {
    failure = channelFailure(error);
  }
  ticket.check();
  if (failure) onEvent(DiroTerminalEvent{DiroTerminalEventKind::error, "Input failed: " + *failure, -1});
}

void DiroTerminalScreen::onEvent(const DiroTerminalEvent& event) {
  if (lifetime_.ended()) return;
  std::string added;
  switch (event.kind) {
    case DiroTerminalEventKind::started:
      // Adds no text, but showTranscript() below then changes the placeholder of an empty
      // transcript to the ready text.
      running_ = true;
      break;
    case DiroTerminalEventKind::output:
      added = event.text;
      break;
    case DiroTerminalEventKind::exited:
      running_ = false;
      // The leading newline sets the notice apart from output that did not end its line. Exit code
      // 130 gives "Shell exited (130)." on a line of its own.
      added = "\nShell exited (" + std::to_string(event.exitCode) + ").\n";
      break;
    case DiroTerminalEventKind::error:
      added = "\nTerminal error: " + event.text + "\n";
      break;
  }
  if (!added.empty()) transcript_.append(added);
  showTranscript();
  scrollToEnd();
}

void DiroTerminalScreen::clear() {
  transcript_.clear();
  showTranscript();
}

// Returns what the label shows, so for an empty transcript that is the placeholder.
std::string DiroTerminalScreen::shownText() const { return text_->get_text(); }

void DiroTerminalScreen::showTranscript() {
  if (transcript_.empty()) {
    text_->set_text(running_ ? "Shell ready." : "Starting shell\u2026");
    return;
  }
  text_->set_text(transcript_.text());
}

void DiroTerminalScreen::scrollToEnd() {
  // Replaces a scroll still waiting, so a burst of output leads to one jump and not one for each
  // event.
  pendingScroll_.cancel();
  pendingScroll_ = ui::addPostFrameCallback(*this, [this] {
    Glib::RefPtr<Gtk::Adjustment> adjustment = scroller_->get_vadjustment();
    // Read after the frame because the adjustment learns the label's new height only from layout.
    // With 900 pixels of text in a view of 400 the value becomes 500, the lowest position.
    adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  });
}

void DiroTerminalScreen::buildAppBar() {
  interrupt_ = &appBarButton("process-stop-symbolic", "Interrupt command", "diro-terminal-interrupt");
  interrupt_->signal_clicked().connect(sound::DiroOsSoundControls::press(*interrupt_, [this] {
    // Not waited for: the runner signals the shell's process group and always answers.
    platform::spawn(bridge_.interrupt(), "Terminal interrupt");
  }));
  clear_ = &appBarButton("edit-clear-all-symbolic", "Clear terminal", "diro-terminal-clear");
  clear_->signal_clicked().connect(sound::DiroOsSoundControls::press(*clear_, [this] { clear(); }));
  auto* title = Gtk::make_managed<Gtk::Label>("DIRO Terminal");
  title->set_xalign(0);
  // The bar follows its own width (the window turned, a tablet form).
  auto* appBar = Gtk::make_managed<dashboard::DiroAppBar>(
      dashboard::DiroAppBar::Options{.title = title, .actions = {interrupt_, clear_}});
  barSlot_->pack_start(*appBar, Gtk::PACK_SHRINK);
  appBar->show();
}

void DiroTerminalScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool changed = dashboard::diroIsTablet(*this) != tablet_;
  if (!changed || pendingLook_.pending()) return;
  // The tree may not change while GTK lays the page out: change it right after.
  pendingLook_.ask();
}

// Applies all that depends on the layout form: panel and ink colours, line height and button
// finishes. set_attributes() replaces the label's whole list, so font, size, colour and line
// height are built together each time.
void DiroTerminalScreen::applyLook() {
  tablet_ = dashboard::diroIsTablet(*this);
  const Argb panel = tablet_ ? dashboard::diroCommunityPanel(*this, kPhonePanel) : kPhonePanel;
  const Argb ink = tablet_ ? dashboard::diroCommunityInk(*this, kPhoneInk) : kPhoneInk;
  panel_->setColor(panel);
  Pango::AttrList attributes;
  Pango::AttrString family = Pango::Attribute::create_attr_family("monospace");
  attributes.insert(family);
  // Pango counts in 1024ths: 15 * 1024 = 15360. An absolute size is in device units and not
  // points, so the font resolution does not scale it.
  Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(kFontPixels * PANGO_SCALE);
  attributes.insert(size);
  // Pango's colour channels have 16 bits. Multiplying by 257 spreads 0 to 255 over the full range:
  // 255 * 257 = 65535.
  Pango::AttrColor foreground = Pango::Attribute::create_attr_foreground(
      static_cast<guint16>(ui::redOf(ink) * 257), static_cast<guint16>(ui::greenOf(ink) * 257),
      static_cast<guint16>(ui::blueOf(ink) * 257));
  attributes.insert(foreground);
  PangoAttribute* lineHeight = pango_attr_line_height_new(tablet_ ? kTabletLineHeight : kPhoneLineHeight);
  // The list takes ownership of the attribute, so it must not be freed here.
  pango_attr_list_insert(attributes.gobj(), lineHeight);
  text_->set_attributes(attributes);
  const ui::ButtonFinish finish = utilityButtonFinish(*this, tablet_);
  interrupt_->setFinish(finish);
  clear_->setFinish(finish);
}

}  // namespace diro::devices
