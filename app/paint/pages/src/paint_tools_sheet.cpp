/*
 * Shows one shared PaintPageState, held by reference from the page's controller, as a sheet of
 * controls. A control's handler writes into that state and calls changed(), which has the page
 * redraw and then runs refresh() to push the state back into the controls. Setting a control fires
 * its signal just as a press does, so refresh() holds `showing_` true meanwhile, and the chips,
 * sliders, switches and slot list return early on it. Choosing Tools or Colors destroys the old
 * content and builds the new one, which refresh() then fills. Save, Load and Export run as tasks,
 * one at a time, guarded by `busy_`.
 */
#include "paint_tools_sheet.h"

#include <diro/ui/column_parts.h>
#include <diro/page_services/awaken_dream_toggle.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>

#include <cmath>

namespace diro::paint {
namespace {

// `digits` fills the star in the format: fixed(32, 2) gives "32.00" and fixed(1, 1) gives "1.0". A
// text longer than the buffer is cut, and it is still terminated.
std::string fixed(double value, int digits) {
  char text[32];
  g_snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// The button is managed, so the container it is added to owns it; add it to one before dropping
// the reference. `icon` is read through its first character: an empty string means no icon, and
// null is not allowed.
Gtk::Button& sheetButton(const std::string& key, const std::string& label, const char* style, const char* icon = "") {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  if (*icon) {
    button->set_image(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON));
    // Without this, GTK's button image setting may hide an icon that stands beside a label.
    button->set_always_show_image(true);
  }
  button->get_style_context()->add_class(style);
  // -1 leaves the width to the content; 48 is the least height.
  button->set_size_request(-1, 48);
  ui::setKey(*button, key);
  return *button;
}

// Each name is the chip's label and, in lower case, the end of its key: "Ivory" becomes
// "paint-canvas-ivory". Renaming one changes the key too.
const std::pair<const char*, PaintColor> kCanvasColors[] = {
    {"White", kWhiteCanvas}, {"Ivory", kIvoryCanvas}, {"Night", kNightCanvas}};

}  // namespace

// `host` has been moved from once the members are set up, so `state_` and the body read `host_`.
// That relies on `host_` being declared before `state_`.
PaintToolsSheet::PaintToolsSheet(PaintSheetHost host, int height)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), host_(std::move(host)), state_(host_.controller.state()) {
  set_name("paint-tools-sheet");
  set_border_width(16);
  set_size_request(-1, height);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  header->pack_start(paintHeading("Ostrel Paint", host_.context), Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*Gtk::make_managed<page_services::DiroAwakenDreamHeaderToggle>(false), Gtk::PACK_SHRINK);
  header->pack_start(returnToCanvasButton(host_.context, true), Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);

  auto* selector = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  selector->get_style_context()->add_class("diro-segmented");
  selector->get_style_context()->add_class("linked");
  toolsPage_.set_label("Tools");
  colorsPage_.set_label("Colors");
  colorsPage_.join_group(toolsPage_);
  for (Gtk::RadioButton* choice : {&toolsPage_, &colorsPage_}) {
    // Draws the radio button as a plain toggle button, without the round mark; the two still
    // exclude each other as a group.
    choice->set_mode(false);
    choice->set_size_request(-1, 40);
    selector->pack_start(*choice, Gtk::PACK_EXPAND_WIDGET);
  }
  ui::setKey(toolsPage_, "paint-sheet-page-tools");
  ui::setKey(colorsPage_, "paint-sheet-page-colors");
  // Choosing Colors toggles Tools off. The handler is connected after this, so the first page is
  // built once, by select() at the end.
  colorsPage_.set_active(true);
  // One handler is enough: in a group of two, Tools toggles on either choice. Listening to both
  // buttons would build each page twice.
  toolsPage_.signal_toggled().connect([this] {
    if (!showing_) select(toolsPage_.get_active() ? Page::tools : Page::colors);
  });
  pack_start(*selector, Gtk::PACK_SHRINK);

  status_.set_xalign(0);
  status_.set_line_wrap(true);
  status_.get_style_context()->add_class("diro-body-large");
  ui::setKey(status_, "paint-sheet-status");
  list_.pack_start(status_, Gtk::PACK_SHRINK);
  list_.pack_start(content_, Gtk::PACK_SHRINK);
  // The list does not scroll sideways, so its content has to fit the sheet's width.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(list_);
  ui::setKey(scroller_, "paint-sheet-list");
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // From here on a show_all() from above passes the status line by; refresh() alone decides
  // whether it shows.
  status_.set_no_show_all(true);
  select(Page::colors);
}

// The lifetime ends before `onGone` runs, so a running action's ticket is already over when the
// page hears of it. With the page gone, nobody is told.
PaintToolsSheet::~PaintToolsSheet() {
  lifetime_.end();
  if (onGone && host_.page.holds()) onGone();
}

void PaintToolsSheet::select(Page page) {
  page_ = page;
  ui::removeAndDestroyChildren(content_);
  picker_.reset();
  title_.reset();
  toolChips_.clear();
  canvasChips_.clear();
  actions_.clear();
  if (page == Page::colors) {
    buildColors();
  } else {
    buildTools();
  }
  content_.show_all();
  // The builders leave the controls at their starting values, the sliders at their lowest and no
  // chip pressed; this puts the state's values in.
  refresh();
}

// Built again at each refresh, since `value` is a copy of the colour at that moment. The picker
// works without alpha: 0xFFFF69B4 in the state goes in as 0xFF69B4.
DiroOstrelColorPickerConfig PaintToolsSheet::pickerConfig() {
  return {
      .scope = host_.controller.scope(),
      .profile = "paint",
      .title = "16,777,216 colors",
      .value = state_.color & 0xFFFFFF,
      .onChanged =
          [this](std::optional<std::uint32_t> rgb) {
            // A cleared choice leaves the colour as it is; a picked one is no change to autosave.
            if (!rgb || !host_.page.holds()) return;
            // Puts full alpha back on top of the 24 colour bits: 0xFF69B4 becomes 0xFFFF69B4.
            state_.color = 0xFF000000u | (*rgb & 0xFFFFFF);
            ++state_.revision;
            changed();
          },
      .onDone = [this] { closeSheet(*this); },
  };
}

// The picker gets the controller's own clock by address, so its waits run on that clock, which
// must outlive it.
void PaintToolsSheet::buildColors() {
  picker_ = std::make_unique<DiroOstrelColorPicker>(
      pickerConfig(), DiroOstrelColorPickerDependencies{.catalog = host_.controller.dependencies().colorCatalog,
                                                        .preferences = host_.controller.dependencies().preferences,
                                                        .clock = &host_.controller.clock()});
  content_.pack_start(*picker_, Gtk::PACK_SHRINK);
}

// Works like a radio button without a group. Pressing the chosen chip toggles it off, but `chosen`
// sets the same value again and the refresh() in changed() presses it back in.
Gtk::ToggleButton& PaintToolsSheet::chip(Gtk::Container& into, const std::string& key, const std::string& label,
                                         std::function<void()> chosen) {
  auto* button = Gtk::make_managed<Gtk::ToggleButton>(label);
  button->get_style_context()->add_class("diro-chip");
  ui::setKey(*button, key);
  button->signal_toggled().connect([this, chosen = std::move(chosen)] {
    if (showing_) return;
    chosen();
    changed();
  });
  into.add(*button);
  return *button;
}

// Starts at `from`, and a page step is ten steps: 2.5 for the width, 0.1 for the opacity. The page
// size of 0 lets the slider reach `to` itself.
Gtk::Scale& PaintToolsSheet::slider(const std::string& key, double from, double to, double step,
                                    std::function<void(double)> moved) {
  auto* scale = Gtk::make_managed<Gtk::Scale>(Gtk::Adjustment::create(from, from, to, step, step * 10, 0));
  scale->set_draw_value(false);
  ui::setKey(*scale, key);
  scale->signal_value_changed().connect([this, scale, moved = std::move(moved)] {
    if (showing_) return;
    moved(scale->get_value());
    changed();
  });
  content_.pack_start(*scale, Gtk::PACK_SHRINK);
  return *scale;
}

// An empty `line` leaves the second label out, as for "Stylus pressure". Watching the property
// catches a click, a key and set_active() alike.
Gtk::Switch& PaintToolsSheet::toggle(const std::string& key, const std::string& title, const std::string& line,
                                     std::function<void(bool)> changedTo) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(ui::wrappingLabel(title, "diro-body-large"), Gtk::PACK_SHRINK);
  if (!line.empty()) texts->pack_start(ui::wrappingLabel(line, "diro-body-medium"), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* control = Gtk::make_managed<Gtk::Switch>();
  control->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*control, key);
  control->property_active().signal_changed().connect([this, control, changedTo = std::move(changedTo)] {
    if (showing_) return;
    changedTo(control->get_active());
    changed();
  });
  row->pack_start(*control, Gtk::PACK_SHRINK);
  content_.pack_start(*row, Gtk::PACK_SHRINK);
  return *control;
}

// The packing order is the order on screen. Controls that follow the state are kept in members for
// refresh() to reach.
void PaintToolsSheet::buildTools() {
  auto* tools = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (OstrelPaintTool tool : kOstrelPaintTools) {
    const OstrelPaintToolRule& rule = ostrelPaintToolRule(tool);
    toolChips_.emplace_back(tool, &chip(*tools, "paint-tool-" + std::string(rule.name), std::string(rule.label),
                                        [this, tool] { state_.chooseTool(tool); }));
  }
  content_.pack_start(*tools, Gtk::PACK_SHRINK);

  widthLine_ = &ui::wrappingLabel("", "diro-title-small");
  ui::setKey(*widthLine_, "paint-sheet-width");
  content_.pack_start(*widthLine_, Gtk::PACK_SHRINK);
  width_ = &slider("paint-fine-width", 0.25, 80, 0.25, [this](double value) { state_.strokeWidth = value; });
  // Left empty here: the widths depend on the tool, so refresh() fills it.
  presets_ = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  content_.pack_start(*presets_, Gtk::PACK_SHRINK);

  opacityLine_ = &ui::wrappingLabel("", "diro-title-small");
  content_.pack_start(*opacityLine_, Gtk::PACK_SHRINK);
  // The range ends at 0.05, so this slider cannot make a stroke wholly clear.
  opacity_ = &slider("paint-opacity", 0.05, 1, 0.01, [this](double value) { state_.opacity = value; });

  smooth_ = &toggle("paint-smooth", "Smooth strokes", "Turn off for exact stylus positions.",
                    [this](bool on) { state_.smoothStrokes = on; });
  pressure_ = &toggle("paint-pressure", "Stylus pressure", "", [this](bool on) { state_.stylusPressure = on; });

  auto* history = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  Gtk::Button& undo = sheetButton("paint-sheet-undo", "Undo", "diro-text", "edit-undo-symbolic");
  undo.signal_clicked().connect([this] {
    state_.undo();
    changed();
  });
  Gtk::Button& redo = sheetButton("paint-sheet-redo", "Redo", "diro-text", "edit-redo-symbolic");
  redo.signal_clicked().connect([this] {
    state_.redo();
    changed();
  });
  Gtk::Button& fit = sheetButton("paint-fit-canvas", "Fit canvas", "diro-text");
  fit.signal_clicked().connect([this] {
    state_.zoom = 1;
    state_.pan = {};
    changed();
  });
  for (Gtk::Button* button : {&undo, &redo, &fit}) history->add(*button);
  content_.pack_start(*history, Gtk::PACK_SHRINK);
  content_.pack_start(ui::wrappingLabel("Pinch to zoom and move with two fingers. Two-finger tap opens tools.", "diro-body-medium"),
                      Gtk::PACK_SHRINK);
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 4);
  content_.pack_start(*gap, Gtk::PACK_SHRINK);
  content_.pack_start(ui::wrappingLabel("Canvas", "diro-title-small"), Gtk::PACK_SHRINK);
  auto* canvases = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (const auto& [name, color] : kCanvasColors) {
    const PaintColor chosen = color;
    std::string key = std::string("paint-canvas-") + name;
    // std::tolower is undefined for a negative char, hence the cast.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    canvasChips_.emplace_back(color, &chip(*canvases, key, name, [this, chosen] {
      state_.canvasColor = chosen;
      // The canvas colour is part of the painting, so this choice also schedules the autosave; the
      // tool chips do not ask for one here.
      host_.controller.schedule();
    }));
  }
  content_.pack_start(*canvases, Gtk::PACK_SHRINK);

  // The field edits the state's own title controller, so refresh() has no text to copy back.
  title_ = std::make_unique<ui::TextField>(
      state_.titleController, ui::TextFieldOptions{.key = "paint-title", .label = "Painting title",
                                                   .textInputAction = ui::TextInputAction::done,
                                                   .onChanged = [this](const std::string&) {
                                                     if (host_.page.holds()) host_.controller.schedule();
                                                   }});
  content_.pack_start(*title_, Gtk::PACK_SHRINK);

  slot_ = Gtk::make_managed<Gtk::ComboBoxText>();
  // Rows count from 0 and labels from 1: `slotIndex` 0 is "Painting slot 1".
  for (int i = 1; i <= 10; ++i) slot_->append("Painting slot " + std::to_string(i));
  ui::setKey(*slot_, "paint-slot");
  slot_->signal_changed().connect([this] {
    // The row number is -1 while nothing is chosen, which must not reach `slotIndex`.
    if (showing_ || slot_->get_active_row_number() < 0) return;
    state_.slotIndex = slot_->get_active_row_number();
    changed();
  });
  content_.pack_start(*slot_, Gtk::PACK_SHRINK);

  auto* store = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  Gtk::Button& save = sheetButton("paint-sheet-save", "Save", "diro-filled");
  save.signal_clicked().connect([this] { runAction([this] { return host_.controller.saveToSlot(); }, "Saving"); });
  Gtk::Button& load = sheetButton("paint-sheet-load", "Load", "diro-outlined");
  load.signal_clicked().connect([this] { runAction([this] { return host_.controller.loadFromSlot(); }, "Loading"); });
  Gtk::Button& exportButton = sheetButton("paint-sheet-export", "Export PNG", "diro-outlined");
  exportButton.signal_clicked().connect(
      [this] { runAction([this] { return host_.controller.exportPng(); }, "Exporting"); });
  for (Gtk::Button* button : {&save, &load, &exportButton}) {
    store->add(*button);
    actions_.push_back(button);
  }
  content_.pack_start(*store, Gtk::PACK_SHRINK);

  Gtk::Button& home = sheetButton("paint-home", "DIRO Home", "diro-text");
  home.set_halign(Gtk::ALIGN_START);
  // Closing the sheet may destroy it and `host_` with it, so the callback and the ticket are
  // copied first and only the copies are used afterwards.
  home.signal_clicked().connect([this] {
    std::function<void()> onHome = host_.onHome;
    platform::LifetimeTicket page = host_.page;
    closeSheet(*this);
    if (page.holds() && onHome) onHome();
  });
  content_.pack_start(home, Gtk::PACK_SHRINK);
}

void PaintToolsSheet::changed() {
  if (!host_.page.holds()) return;
  if (host_.refreshPage) host_.refreshPage();
  refresh();
}

// A second call while one runs is dropped. `busy_` is set and shown before the task starts, so the
// three buttons go grey at once.
void PaintToolsSheet::runAction(std::function<platform::Task<void>()> action, const char* label) {
  if (busy_ || !host_.page.holds()) return;
  busy_ = true;
  refresh();
  // The coroutine lambda captures nothing: its frame keeps the parameters, while captures would
  // die with the lambda object at the first suspension.
  lifetime_.spawn(
      [](PaintToolsSheet& sheet, PaintPageState& state, std::function<platform::Task<void>()> action,
         platform::LifetimeTicket open, platform::LifetimeTicket page) -> platform::Task<void> {
        try {
          // Called inside the try, so an action that throws before it returns a task is caught as
          // well.
          platform::Task<void> running = action();
          co_await std::move(running);
        } catch (...) {
          // The state belongs to the page, so the sentence is written only while the page is
          // there. After a failure the code goes on below and frees the buttons.
          if (page.holds()) state.statusMessage = "That action could not be completed.";
        }
        // The sentence shows in the sheet at once, on the page when the sheet closes.
        open.check();
        sheet.busy_ = false;
        sheet.refresh();
      }(*this, state_, std::move(action), lifetime_.ticket(), host_.page),
      label);
}

void PaintToolsSheet::refresh() {
  if (!host_.page.holds()) return;
  showing_ = true;
  status_.set_text(state_.statusMessage.value_or(""));
  status_.set_visible(state_.statusMessage.has_value());
  // `picker_` is null on the Tools page; the chip lists below are empty on Colors.
  if (picker_) picker_->update(pickerConfig());
  for (auto& [tool, button] : toolChips_) button->set_active(tool == state_.tool);
  for (auto& [color, button] : canvasChips_) button->set_active(color == state_.canvasColor);
  if (width_) {
    widthLine_->set_text("Width \u00b7 " + fixed(state_.strokeWidth, 2));
    // A width outside the slider's range shows at the nearer end, while the state keeps its own
    // value because the handler is muted.
    width_->set_value(state_.strokeWidth);
    // The pencil takes its width from its presets alone.
    width_->set_sensitive(state_.tool != OstrelPaintTool::pencil);
    // The old presets go at the next turn: a press on one of them is what refreshes.
    for (Gtk::Widget* preset : presets_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(preset));
    // Made anew each time, as the tool may have changed. One digit serves key and label: 32 gives
    // "paint-width-preset-32.0".
    for (double width : ostrelPaintToolRule(state_.tool).widthPresets) {
      Gtk::Button& preset = sheetButton("paint-width-preset-" + fixed(width, 1), fixed(width, 1), "diro-text");
      preset.signal_clicked().connect([this, width] {
        state_.strokeWidth = width;
        changed();
      });
      presets_->add(preset);
    }
    presets_->show_all();
    // Rounded, not cut: 0.29 * 100 is slightly under 29 in binary and would show as 28%.
    opacityLine_->set_text("Opacity \u00b7 " + std::to_string(std::lround(state_.opacity * 100)) + "%");
    opacity_->set_value(state_.opacity);
    smooth_->set_active(state_.smoothStrokes);
    pressure_->set_active(state_.stylusPressure);
    slot_->set_active(state_.slotIndex);
    for (Gtk::Button* button : actions_) button->set_sensitive(!busy_);
  }
  // Nothing above returns once the flag is set, so the handlers are heard again from here.
  showing_ = false;
}

}  // namespace diro::paint
