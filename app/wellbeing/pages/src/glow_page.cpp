/*
 * Shows the light show's controls and a notebook of reflections on one scrolling page. In the
 * light card the handlers call the glow controller, and its change notice runs sync(), which
 * copies the controller's state back to the widgets while syncing_ keeps the handlers quiet. The
 * notes card is drawn by showNotes() from loaded_, saving_, failure_ and shown_, which the
 * coroutines change. Those coroutines hold a ticket of lifetime_ and check it after their waits,
 * before they touch the page again, because the page may have closed meanwhile.
 */
#include <diro/wellbeing/pages/glow_page.h>

#include "glow_card.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/wheel_pass_through.h>
#include <diro/ui/widget_tree.h>

#include <cmath>
#include <cstdio>

namespace diro::wellbeing {

namespace {

constexpr double kCircleSize = 112;
// How long the text must rest after an edit before the draft is written.
constexpr platform::Milliseconds kDraftWait{400};

struct ModeText {
  DiroGlowMode mode;
  const char* label;
  const char* description;
};

// textOf() uses a mode's number as the row index, so the rows must stand in the order of the
// enum's values, starting from 0. The same row numbers index modes_.
constexpr std::array<ModeText, 6> kModes{{
    {DiroGlowMode::night, "Night Deze", "A peaceful three-minute light show, repeating gently."},
    {DiroGlowMode::calm, "Calm Deze", "Soft color movement with a steady blue accent."},
    {DiroGlowMode::prayer, "Prayer Deze", "Unhurried light for prayer and reflection."},
    {DiroGlowMode::breathing, "Breathing Deze",
     "Light rises for five seconds, then settles for five seconds. Breathe comfortably with its rhythm."},
    {DiroGlowMode::sound, "Sound Deze", "Graceful colors following the strength of phone audio."},
    {DiroGlowMode::voice, "Voice Deze", "Gentle colors following the strength of your voice."},
}};

const ModeText& textOf(DiroGlowMode mode) { return kModes[static_cast<std::size_t>(mode)]; }

// The status dot's colour for each LED colour code (0: the theme's outline).
constexpr std::array<std::uint32_t, 8> kDotColors{0, 0xFF466BEA, 0xFF48AD75, 0xFF48BFC5,
                                                   0xFFDA6565, 0xFFBF75C8, 0xFFE3BD58, 0xFFF5F0DF};

Gtk::Label& heading(const char* text) {
  Gtk::Label& label = ui::wrappingLabel(text, "title");
  return label;
}

}  // namespace

// Writes a moment in the given zone as a short line: 15:05 on 7 March 2024 reads "Thu, Mar 7 ·
// 3:05 PM". The names come from the date, the time from the formatted text.
std::string diroGlowNoteTime(platform::UtcTime at, const platform::DiroLocalTimeZone& zone) {
  static constexpr std::array<const char*, 7> kDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const platform::LocalDate date = zone.dateOf(at);
  const std::string local = zone.format(at);  // YYYY-MM-DDTHH:MM:...
  const std::size_t t = local.find('T');
  // Counted from the T: the hour is the two characters after it, then comes a colon, and the
  // minutes begin at the fourth. The minutes stay text, so "05" keeps its zero.
  const int hour = std::stoi(local.substr(t + 1, 2));
  const std::string minutes = local.substr(t + 4, 2);
  // Both 0 and 12 show as 12: 0:30 becomes 12:30 AM and 12:30 becomes 12:30 PM, while 15 becomes
  // 3.
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  // The weekday counts from 1 for Monday and the month from 1 for January, so each is lowered by
  // one to index its table.
  return std::string(kDays[static_cast<std::size_t>(date.weekday - 1)]) + ", " +
         kMonths[static_cast<std::size_t>(date.month - 1)] + " " + std::to_string(date.day) + " \u00B7 " +
         std::to_string(twelve) + ":" + minutes + (hour < 12 ? " AM" : " PM");
}

// The clock is read from the member dependencies_, not from the parameter that was moved from, so
// that member has to be initialised first. The body builds all widgets before it listens, syncs or
// opens the notebook, as those steps write to the widgets.
DiroGlowPage::DiroGlowPage(std::string owner, DiroGlowController& glow, DiroGlowPageDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      owner_(std::move(owner)),
      glow_(glow),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? *dependencies_.clock : platform::systemClock()) {
  ui::setKey(*this, "glow-page");
  // The picker takes the page's preferences and clock unless it was given its own. This has to
  // come before sync(), which may build the first picker.
  if (!dependencies_.picker.preferences) dependencies_.picker.preferences = dependencies_.preferences;
  if (!dependencies_.picker.clock) dependencies_.picker.clock = dependencies_.clock;

  auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto& title = *Gtk::make_managed<Gtk::Label>("Deze");
  content.pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = &title}),
                     Gtk::PACK_SHRINK);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ui::setKey(scroller_, "glow-scroller");
  column_.set_margin_start(16);
  column_.set_margin_end(16);
  column_.set_margin_top(16);
  column_.set_margin_bottom(24);
  scroller_.add(column_);
  content.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  frame_ = std::make_unique<dashboard::DiroRgbUltraFrame>(
      dashboard::DiroRgbUltraFrame::Options{.controller = &glow_, .circleSize = kCircleSize}, content);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);

  // Made from the frame's link, so the frame must exist by now; both get the same circle size.
  circleTarget_ = std::make_unique<dashboard::DiroRgbUltraTarget>(frame_->link(), kCircleSize);
  circleRow_.set_halign(Gtk::ALIGN_CENTER);
  circleRow_.pack_start(*circleTarget_, Gtk::PACK_SHRINK);
  column_.pack_start(circleRow_, Gtk::PACK_SHRINK);
  column_.pack_start(ui::wrappingLabel("Rest in the presence of the Father of lights.", "large-title"), Gtk::PACK_SHRINK);
  column_.pack_start(ui::wrappingLabel("A quiet environment to pray, reflect, and receive new ideas."), Gtk::PACK_SHRINK);
  auto& lightCard = *Gtk::make_managed<GlowCard>();
  auto& notesCard = *Gtk::make_managed<GlowCard>();
  ui::setKey(lightCard, "glow-light-card");
  ui::setKey(notesCard, "glow-notes-card");
  column_.pack_start(lightCard, Gtk::PACK_SHRINK);
  column_.pack_start(notesCard, Gtk::PACK_SHRINK);
  buildLightCard(lightCard.column());
  buildNotesCard(notesCard.column());
  // Runs before sync(), which then hides the parts that do not apply; the other way round, this
  // call would bring them back into view.
  show_all();
  // No picker exists yet at this point; syncPicker() makes the same call for each one it builds.
  ui::letWheelScrollPast(column_);

  glowChanged_ = glow_.listen([this] { sync(); });
  lifecycle_ = std::make_unique<ui::AppLifecycle>(*this);
  lifecycleChanged_ = lifecycle_->listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  // Shared, so that a save still being written can keep the store after the page has gone.
  notes_ = std::make_shared<DiroGlowNotes>(owner_, dependencies_.preferences, dependencies_.zone);
  sync();
  open();
}

DiroGlowPage::~DiroGlowPage() {
  // The circle's target reads the frame's link: it goes first.
  circleRow_.remove(*circleTarget_);
  circleTarget_.reset();
  // The listeners and the timer are ended before the last save, so none of them can call into a
  // page that is being taken down.
  lifecycleChanged_ = {};
  glowChanged_ = {};
  draftTimer_.cancel();
  // Before the notebook has loaded, the field does not hold the stored draft, and writing it would
  // overwrite that draft with an empty text. During a save, saveSteps() already has the words and
  // writes them itself.
  if (loaded_ && !saving_) {
    // Not waited for: the store lives on in the task.
    std::shared_ptr<DiroGlowNotes> notes = notes_;
    auto keep = [](std::shared_ptr<DiroGlowNotes> store, std::string text) -> platform::Task<void> {
      platform::Task<void> saving = store->saveDraft(std::move(text));
      co_await std::move(saving);
    };
    // Started outside lifetime_, which ends just below, and handed copies of the store and the
    // text, so the task needs nothing of the page.
    platform::spawn(keep(notes, reflection_.text()), "Keeping the reflection draft");
  }
  lifetime_.end();
}

void DiroGlowPage::buildLightCard(Gtk::Box& card) {
  card.pack_start(heading("Light Show"), Gtk::PACK_SHRINK);
  auto& switchRow = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto& switchTexts = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  switchTitle_.set_xalign(0);
  switchSubtitle_.set_xalign(0);
  switchSubtitle_.set_line_wrap(true);
  switchTexts.pack_start(switchTitle_, Gtk::PACK_SHRINK);
  switchTexts.pack_start(switchSubtitle_, Gtk::PACK_SHRINK);
  switchRow.pack_start(switchTexts, Gtk::PACK_EXPAND_WIDGET);
  switch_.set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(switch_, "glow-switch");
  switch_.property_active().signal_changed().connect([this] {
    // The property also changes when sync() sets it; syncing_ tells that apart from the user's own
    // switch.
    if (!syncing_) glow_.setEnabled(switch_.get_active());
  });
  switchRow.pack_start(switch_, Gtk::PACK_SHRINK);
  card.pack_start(switchRow, Gtk::PACK_SHRINK);

  auto& segments = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  segments.get_style_context()->add_class("linked");
  // One group for both, so choosing one output releases the other.
  ultraSegment_.join_group(rgbSegment_);
  for (auto [button, output, key] : {std::tuple{&rgbSegment_, DiroGlowOutput::rgb, "glow-output-rgb"},
                                     std::tuple{&ultraSegment_, DiroGlowOutput::ultra, "glow-output-ultra"}}) {
    // Draws the radio button as a plain toggle, without its round indicator, so the pair looks
    // like one segmented control.
    button->set_mode(false);
    ui::setKey(*button, key);
    button->signal_toggled().connect([this, button = button, output = output] {
      // A change emits the signal twice, once for the button released and once for the one
      // pressed; only the pressed one sets the output.
      if (syncing_ || !button->get_active()) return;
      glow_.setOutput(output);
      sync();  // a choice refused during a request shows the output in force again
    });
    segments.pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  card.pack_start(segments, Gtk::PACK_SHRINK);
  outputLine_.set_xalign(0);
  outputLine_.set_line_wrap(true);
  card.pack_start(outputLine_, Gtk::PACK_SHRINK);

  ultraPart_.pack_start(ui::wrappingLabel(
                            "Full-color screen illumination and your RGB lights shine together. The Ostrel Button "
                            "becomes a flowing spectrum, with the surrounding screen dimmed and the RGB indicators "
                            "providing accent light."),
                        Gtk::PACK_SHRINK);
  dimLine_.set_xalign(0);
  ultraPart_.pack_start(dimLine_, Gtk::PACK_SHRINK);
  // The slider holds brightness while the controller holds dimming, its complement: a slider at
  // 0.3 sets a dim of 0.7. sync() turns it round again when it reads the value back.
  dimSlider_.set_range(0, 1);
  dimSlider_.set_increments(0.01, 0.1);
  dimSlider_.set_draw_value(true);
  dimSlider_.signal_format_value().connect(
      [](double value) { return Glib::ustring(std::to_string(static_cast<int>(std::lround(value * 100))) + "%"); },
      false);
  ui::setKey(dimSlider_, "ostrel-surrounding-brightness");
  dimSlider_.signal_value_changed().connect([this] {
    if (!syncing_) glow_.setSurroundingDim(1 - dimSlider_.get_value());
  });
  ultraPart_.pack_start(dimSlider_, Gtk::PACK_SHRINK);
  ui::setKey(flowing_, "glow-flowing-spectrum");
  flowing_.signal_toggled().connect([this] {
    if (syncing_) return;
    // Ticked means no fixed colour, which the controller takes as nullopt. Unticking needs a
    // colour to hold, so it takes the controller's own, or 0x800080 when it reports none.
    if (flowing_.get_active()) {
      glow_.setUltraRgb(std::nullopt);
    } else {
      glow_.setUltraRgb(glow_.ultraRgb().value_or(0x800080));
    }
  });
  ultraPart_.pack_start(flowing_, Gtk::PACK_SHRINK);
  ultraPart_.pack_start(pickerSlot_, Gtk::PACK_SHRINK);
  card.pack_start(ultraPart_, Gtk::PACK_SHRINK);

  Gtk::RadioButton::Group group;
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto& radio = *Gtk::make_managed<Gtk::RadioButton>(group, kModes[i].label);
    ui::setKey(radio, std::string("glow-mode-") + glowModeName(kModes[i].mode));
    radio.signal_toggled().connect([this, &radio, mode = kModes[i].mode] {
      // Passes the present running state along with the mode, so a choice made while the lights
      // rest does not start them. The radio that is being released is ignored.
      if (!syncing_ && radio.get_active()) glow_.setEnabled(glow_.running(), mode);
    });
    // Kept by row number, so that sync() can find the radio that belongs to each mode.
    modes_[i] = &radio;
    row.pack_start(radio, Gtk::PACK_SHRINK);
    Gtk::Label& description = ui::wrappingLabel(kModes[i].description, "caption");
    description.set_margin_start(28);
    row.pack_start(description, Gtk::PACK_SHRINK);
    card.pack_start(row, Gtk::PACK_SHRINK);
  }
  card.pack_start(progress_, Gtk::PACK_SHRINK);

  auto& status = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  dot_.set_size_request(14, 14);
  dot_.set_valign(Gtk::ALIGN_CENTER);
  dot_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    // The mask keeps the index inside the table's eight entries, whatever the code: 9 would read
    // entry 1.
    const std::uint32_t argb = kDotColors[static_cast<std::size_t>(glow_.colorCode() & 7)];
    if (argb == 0) {
      // Read at each drawing, so the dot follows a change of theme.
      const Gdk::RGBA outline = get_style_context()->get_border_color(Gtk::STATE_FLAG_NORMAL);
      cr->set_source_rgba(outline.get_red(), outline.get_green(), outline.get_blue(), 1);
    } else {
      // Cairo wants parts from 0 to 1, so each colour byte is shifted down and divided by 255:
      // 0xFF48AD75 gives about 0.28, 0.68 and 0.46. The top byte is not used.
      cr->set_source_rgb(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
    }
    // A radius of 7 around (7, 7) just fills the 14 by 14 pixels asked for above.
    cr->arc(7, 7, 7, 0, 2 * M_PI);
    cr->fill();
    return true;
  });
  status.pack_start(dot_, Gtk::PACK_SHRINK);
  statusLine_.set_xalign(0);
  ui::setKey(statusLine_, "glow-status");
  status.pack_start(statusLine_, Gtk::PACK_EXPAND_WIDGET);
  card.pack_start(status, Gtk::PACK_SHRINK);
  for (Gtk::Label* line : {&errorLine_, &privacyLine_}) {
    line->set_xalign(0);
    line->set_line_wrap(true);
    card.pack_start(*line, Gtk::PACK_SHRINK);
  }
  errorLine_.get_style_context()->add_class("error");
  ui::setKey(errorLine_, "glow-error");
  privacyLine_.set_text("Sound is measured live and never saved. Turn Off to stop listening.");
}

void DiroGlowPage::buildNotesCard(Gtk::Box& card) {
  card.pack_start(heading("Notes"), Gtk::PACK_SHRINK);
  card.pack_start(ui::wrappingLabel(
                      "What came to you as you prayed in the light? A thought, an idea, or something to remember."),
                  Gtk::PACK_SHRINK);
  // The field edits reflection_, which the saving code reads directly; the callback is there to
  // start the draft's wait.
  field_ = std::make_unique<ui::MultilineTextField>(
      reflection_, ui::TextFieldOptions{.key = "glow-note",
                                        .label = "Your reflection",
                                        .onChanged = [this](const std::string& text) { draftChanged(text); },
                                        .minLines = 3,
                                        .maxLines = 8});
  card.pack_start(*field_, Gtk::PACK_SHRINK);
  ui::setKey(save_, "glow-save-note");
  save_.set_image_from_icon_name("bookmark-new-symbolic");
  save_.set_always_show_image(true);
  save_.get_style_context()->add_class("suggested-action");
  save_.signal_clicked().connect([this] { saveReflection(); });
  card.pack_start(save_, Gtk::PACK_SHRINK);
  failureLine_.set_xalign(0);
  failureLine_.set_line_wrap(true);
  failureLine_.get_style_context()->add_class("error");
  ui::setKey(failureLine_, "glow-note-failure");
  card.pack_start(failureLine_, Gtk::PACK_SHRINK);
  ui::setKey(reopen_, "glow-open-notes");
  reopen_.set_relief(Gtk::RELIEF_NONE);
  reopen_.signal_clicked().connect([this] { open(); });
  card.pack_start(reopen_, Gtk::PACK_SHRINK);
  card.pack_start(noteList_, Gtk::PACK_SHRINK);
}

// Setting a widget here emits the same signals as a user's change, so syncing_ stays raised from
// the first line to the last; without it the state would be sent back to the controller as if it
// were a new choice. An early return in between would leave the flag up and the controls deaf.
void DiroGlowPage::sync() {
  syncing_ = true;
  const bool busy = glow_.busy();
  const bool running = glow_.running();
  const DiroGlowMode mode = glow_.mode();
  const bool ultra = glow_.output() == DiroGlowOutput::ultra;
  switch_.set_active(running);
  // While a request runs, the switch, the outputs and the modes are locked; the brightness slider
  // and the spectrum box stay usable.
  switch_.set_sensitive(!busy);
  switchTitle_.set_text(running ? "On" : "Off");
  switchSubtitle_.set_text(running && mode == DiroGlowMode::voice ? "Microphone listening \u00B7 strength only"
                                                                  : textOf(mode).label);
  (ultra ? ultraSegment_ : rgbSegment_).set_active(true);
  rgbSegment_.set_sensitive(!busy);
  ultraSegment_.set_sensitive(!busy);
  outputLine_.set_text(ultra ? "Ostrel Button combines the full-color screen circle with the device\u2019s RGB lights."
                             : "RGB plays the light show through the device\u2019s LEDs.");
  circleRow_.set_visible(ultra);
  ultraPart_.set_visible(ultra);
  // Rounded rather than cut: a dim of 0.9 leaves slightly less than 0.1 in floating point, which
  // would be cut to 9% instead of 10%.
  const int percent = static_cast<int>(std::lround((1 - glow_.surroundingDim()) * 100));
  dimLine_.set_text("Surrounding screen \u00B7 " + std::to_string(percent) + "%");
  dimSlider_.set_value(1 - glow_.surroundingDim());
  // The box is ticked when the controller holds no hue of its own.
  flowing_.set_active(!glow_.ultraHue().has_value());
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    // Only the current mode is set; the radio group releases the one before it.
    if (kModes[i].mode == mode) modes_[i]->set_active(true);
    modes_[i]->set_sensitive(!busy);
  }
  progress_.set_visible(busy);
  // The bar moves one step for each sync(), as the page runs no timer for it.
  if (busy) progress_.pulse();
  statusLine_.set_text(running ? std::string(textOf(mode).label) + " is playing" : "The lights are resting");
  dot_.queue_draw();
  errorLine_.set_visible(glow_.error().has_value());
  errorLine_.set_text(glow_.error().value_or(""));
  privacyLine_.set_visible(mode != DiroGlowMode::night);
  syncPicker();
  syncing_ = false;
}

// Keeps at most one picker, known by a key made of owner and mode; an empty key stands for the RGB
// output, which has none. While the key stays the same the picker is updated in place, so a change
// of colour does not tear down the picker in use. Going from one mode to another changes the key
// and replaces it.
void DiroGlowPage::syncPicker() {
  const bool ultra = glow_.output() == DiroGlowOutput::ultra;
  const std::string key = ultra ? "glow-color-" + owner_ + "-" + glowModeName(glow_.mode()) : "";
  paint::DiroOstrelColorPickerConfig config{
      .scope = owner_,
      .profile = glowModeName(glow_.mode()),
      .title = "Choose your light",
      .value = glow_.ultraRgb(),
      .onChanged = [this](std::optional<std::uint32_t> rgb) { glow_.setUltraRgb(rgb); },
      .onDone = {}};
  if (key == pickerKey_) {
    if (picker_) picker_->update(std::move(config));
    return;
  }
  pickerKey_ = key;
  // Taken out of its slot while it still exists, then destroyed.
  if (picker_) pickerSlot_.remove(*picker_);
  picker_.reset();
  if (!ultra) return;
  // A new picker for each owner and mode: it reports the colour stored for this mode.
  picker_ = std::make_unique<paint::DiroOstrelColorPicker>(std::move(config), dependencies_.picker);
  ui::setKey(*picker_, key);
  pickerSlot_.pack_start(*picker_, Gtk::PACK_SHRINK);
  // The page's own show_all() ran before this picker was made, so it has to be shown here.
  picker_->show_all();
  ui::letWheelScrollPast(*picker_);
}

// Used both by the constructor and by the button that tries again after a failed load.
void DiroGlowPage::open() { lifetime_.spawn(openNotebook(), "Opening the reflections"); }

platform::Task<void> DiroGlowPage::openNotebook() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<DiroGlowNotebook> notebook;
  try {
    platform::Task<DiroGlowNotebook> loading = notes_->load();
    // If loading throws, the notebook stays empty, and the code after the ticket's check turns
    // that into the message.
    notebook = co_await std::move(loading);
  } catch (...) {
  }
  // Stands before the first use of a member after the wait, and outside the try, so that anything
  // it throws is not taken for a failed load.
  ticket.check();
  if (!notebook) {
    // loaded_ stays false, so showNotes() keeps the field locked and offers the button to open the
    // notebook again.
    failure_ = "Your reflections could not be opened. Please try again.";
  } else {
    shown_ = notebook->notes;
    reflection_.setText(notebook->draft);
    loaded_ = true;
  }
  showNotes();
}

void DiroGlowPage::draftChanged(const std::string& text) {
  // The timer takes its own copy of the text, since the reference may no longer be valid when the
  // wait is over. The new timer takes the place of the one before it in draftTimer_.
  draftTimer_ = clock_.startTimer(kDraftWait, [this, text] { saveDraftNow(text); });
}

void DiroGlowPage::saveDraftNow(const std::string& text) {
  // The page and the draft are the coroutine's parameters, kept in its frame: what a lambda
  // captures stays in the lambda, which is gone once this returns, while the save still waits.
  auto keep = [](DiroGlowPage* page, std::string draft) -> platform::Task<void> {
    platform::LifetimeTicket ticket = page->lifetime_.ticket();
    bool failed = false;
    try {
      platform::Task<void> saving = page->notes_->saveDraft(std::move(draft));
      co_await std::move(saving);
    } catch (...) {
      // Only noted here: the page may be gone by now, so the message waits until the ticket has
      // been checked.
      failed = true;
    }
    ticket.check();
    if (failed) {
      page->failure_ = "Your draft could not be saved. Keep this page open and try again.";
      page->showNotes();
    }
  };
  lifetime_.spawn(keep(this, text), "Keeping the reflection draft");
}

void DiroGlowPage::lifecycleChanged(ui::AppLifecycleState state) {
  // Every state but resumed writes the draft at once instead of waiting out the timer, as the app
  // may not come back. Before loading there is no draft to keep, and during a save saveSteps() is
  // already writing the text.
  if (state == ui::AppLifecycleState::resumed || !loaded_ || saving_) return;
  // Otherwise the timer would fire as well and write its own copy a second time.
  draftTimer_.cancel();
  saveDraftNow(reflection_.text());
}

void DiroGlowPage::saveReflection() {
  // The trimmed text only decides whether there is anything to save, so a field of mere spaces is
  // refused; what gets stored is the text as typed.
  if (!loaded_ || saving_ || platform::diroTrimmedText(reflection_.text()).empty()) return;
  // A wait still running would write these words as a draft again while they are being saved as a
  // note.
  draftTimer_.cancel();
  // Raised before the task starts: a second click is refused by the test above, and showNotes()
  // locks the field so the text cannot change under the save.
  saving_ = true;
  showNotes();
  lifetime_.spawn(saveSteps(reflection_.text()), "Saving a reflection");
}

// Writes the text as a draft first, so the words are already stored if adding the note fails. Then
// it adds the note and loads the notebook again to get the list to show.
platform::Task<void> DiroGlowPage::saveSteps(std::string text) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Held here: the page may close while the draft is written, and the reflection is still kept.
  const std::shared_ptr<DiroGlowNotes> notes = notes_;
  // Gives the clock a local name, as it is read after the first wait, when the page's members can
  // no longer be relied on.
  platform::Clock& clock = clock_;
  std::optional<DiroGlowNotebook> notebook;
  try {
    platform::Task<void> draft = notes->saveDraft(text);
    co_await std::move(draft);
    // Taken once the draft is written, and cut to whole microseconds: 0.1234567 s becomes 0.123456
    // s.
    const platform::UtcTime now = std::chrono::time_point_cast<std::chrono::microseconds>(clock.now());
    platform::Task<void> adding = notes->add(text, now);
    co_await std::move(adding);
    platform::Task<DiroGlowNotebook> loading = notes->load();
    // Filled only when all three steps have succeeded, which is what the test below relies on.
    notebook = co_await std::move(loading);
  } catch (...) {
  }
  // Up to here the steps use only locals, so they can run to their end without the page; from here
  // on its members are touched.
  ticket.check();
  if (notebook) {
    shown_ = notebook->notes;
    reflection_.setText("");
    failure_.reset();
  } else {
    failure_ = "Your reflection could not be saved. Your words are still here.";
  }
  // Lowered on success and failure alike, and before showNotes(), which reads it to unlock the
  // field and the button.
  saving_ = false;
  showNotes();
}

// Redraws the notes card from the page's state, so whoever changes loaded_, saving_, failure_ or
// shown_ has to call it afterwards.
void DiroGlowPage::showNotes() {
  const bool editable = loaded_ && !saving_;
  field_->set_sensitive(editable);
  save_.set_sensitive(editable);
  save_.set_label(saving_ ? "Saving\u2026" : "Save reflection");
  failureLine_.set_visible(failure_.has_value());
  failureLine_.set_text(failure_.value_or(""));
  reopen_.set_visible(!loaded_);
  // The list is rebuilt from nothing on each call; without this the entries would be added again
  // below the old ones.
  ui::removeAndDestroyChildren(noteList_);
  for (const DiroGlowNote& note : shown_) {
    auto& entry = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    Gtk::Label& when = ui::wrappingLabel(diroGlowNoteTime(note.at, dependencies_.zone), "caption");
    Gtk::Label& text = ui::wrappingLabel(note.text);
    text.set_selectable(true);
    entry.pack_start(when, Gtk::PACK_SHRINK);
    entry.pack_start(text, Gtk::PACK_SHRINK);
    noteList_.pack_start(entry, Gtk::PACK_SHRINK);
  }
  // New entries start hidden. Only the list is shown, so the failure line and the reopen button
  // keep the visibility set above.
  noteList_.show_all();
}

}  // namespace diro::wellbeing
