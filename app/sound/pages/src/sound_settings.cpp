/*
 * Lets the user pick a frequency emphasis and a sound quality, and hands each new pick to the
 * change_ callback given to the constructor. The page is built when it enters a window and again
 * when it enters one with another presentation key; the chosen values, the applying flag and the
 * error live in the page, so they survive a rebuild. A press goes through change to the apply
 * coroutine, which waits for the callback and takes over the new values after success. showState
 * copies that state to the widgets, while fitToScreen adjusts the margin and headings to the
 * screen.
 */
#include <diro/ui/column_parts.h>
#include <diro/sound/sound_settings.h>

#include <diro/accounts/pages/account_palettes.h>
#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/sound_catalog.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/dialog.h>
#include <diro/ui/navigator.h>

#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::sound {
namespace {

// Height of both kinds of choice, and also the side of the square back and about buttons.
constexpr int kChoiceHeight = 72;
constexpr int kFrequencyWidth = 116;
// Stops a frequency chip from growing without end as the text size rises.
constexpr int kRefinedFrequencyWidthLimit = 280;
constexpr int kListMargin = 20;
constexpr int kTabletListMargin = 28;

constexpr const char* kHelpText =
    "Choose gentle frequency emphasis, then a sound contour. Alpha balances sound, Beta emphasizes speech, and "
    "Omega adds warmth. Original keeps the source unchanged. These options do not retune music, generate tones, "
    "or promise therapeutic effects. The Solfeggio note-name tradition is associated with a hymn honouring a "
    "saint; these modern frequency values are not documented as his historical sounds.";

// Zero stands for no emphasis: 0 gives "Off", while 440 gives "440 Hz".
std::string frequencyLabel(int frequency) { return frequency == 0 ? "Off" : std::to_string(frequency) + " Hz"; }

Gtk::Image& icon(const char* name) { return *Gtk::make_managed<Gtk::Image>(name, Gtk::ICON_SIZE_BUTTON); }

// The page's own words, none wider than the page: broken between words only, a label's narrowest
// width is measured a word a line, where between letters it is a letter a line (several times
// the work, at each layout of the boxes it stands in).
Gtk::Label& words(const std::string& text, const char* styleClass) {
  Gtk::Label& label = ui::wrappingLabel(text, styleClass);
  label.set_line_wrap_mode(Pango::WRAP_WORD);
  return label;
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (auto accessible = widget.get_accessible()) accessible->set_name(name);
}

}  // namespace

DiroSoundSettings::DiroSoundSettings(Change change, int frequency, int quality)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), change_(std::move(change)), frequency_(frequency), quality_(quality) {
  get_style_context()->add_class("diro-scaffold");
  set_name("sound-settings");
  // The presentation follows the scopes above the page, known once it is in a window: built
  // there, the first time and whenever it comes into a place of another presentation. Built
  // before, every part would be made again in the window's scopes within the first frame.
  hierarchyChanged_ = signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    // The signal also comes when the page leaves a window; nothing is rebuilt then and the parts
    // stay as they were.
    if (!ui::anchoringWindow(*this)) return;
    // presentationKey yields 0 to 7, so builtFor_ has to start outside that range for the first
    // entry to build. fitToScreen relies on this, because it dereferences list_, which the build
    // sets.
    if (presentationKey() != builtFor_) build();
    fitToScreen();
  });
  // The screen's width is known once the page is shown.
  mapped_ = signal_map().connect([this] {
    if (list_) fitToScreen();
  });
}

DiroSoundSettings::~DiroSoundSettings() {
  // The parts go before the box itself, which still reports leaving its window.
  hierarchyChanged_.disconnect();
  mapped_.disconnect();
}

// Packs three yes-or-no facts into one number, so a single comparison notices a change in any of
// them. Refined, not awake, with a dashboard presentation is 1 + 4 = 5, and build gets refined_
// back from 5 & 1.
int DiroSoundSettings::presentationKey() const {
  return (page_services::DiroAppearanceScope::usesRefinedPresentation(*this) ? 1 : 0) |
         (page_services::DiroAppearanceScope::isAwake(*this) ? 2 : 0) |
         (dashboard::DiroDashPresentation::maybeOf(*this) ? 4 : 0);
}

void DiroSoundSettings::build() {
  // The old bar and frame are detached first, then destroyed when kept_ is cleared. choices_ and
  // headings_ hold plain pointers to widgets inside them, so both must be emptied before showState
  // or fitToScreen walks them again.
  for (Gtk::Widget* child : get_children()) remove(*child);
  kept_.clear();
  choices_.clear();
  headings_.clear();
  builtFor_ = presentationKey();
  refined_ = builtFor_ & 1;
  auto bar = std::unique_ptr<Gtk::Widget>(&buildAppBar());
  pack_start(*bar, Gtk::PACK_SHRINK);
  auto list = std::make_unique<Gtk::ScrolledWindow>();
  list->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  list->add(buildList());
  // The list scrolls within the page: on a tablet its card fills the page's height (a card as
  // tall as a scrolled list asks for is one line high).
  auto frame = std::make_unique<dashboard::DiroDashModuleFrame>(
      std::move(list), dashboard::DiroDashModuleFrame::Options{.maxWidth = 1120, .valign = Gtk::ALIGN_FILL});
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  // The bar and frame are not managed by the box: kept_ owns them until the next build or the end
  // of the page. Moving the pointers does not disturb the widgets already packed.
  kept_.push_back(std::move(bar));
  kept_.push_back(std::move(frame));
  show_all_children();
  // The new widgets carry no selection, running apply or error yet, so the page's current state is
  // written to them here.
  showState();
}

Gtk::Widget& DiroSoundSettings::buildAppBar() {
  // presentationKey holds the same two facts, so a change in either leads to a rebuild with the
  // right kind of button.
  const bool plainBack = page_services::DiroAppearanceScope::isAwake(*this) ||
                         dashboard::DiroDashPresentation::maybeOf(*this) != nullptr;
  Gtk::Button* back = plainBack ? Gtk::make_managed<Gtk::Button>()
                                : Gtk::make_managed<ui::FinishedButton>(dashboard::diroItalianActionFinish());
  back->set_halign(Gtk::ALIGN_CENTER);
  back->set_image(icon("go-previous-symbolic"));
  back->set_tooltip_text("Back");
  back->set_name("sound-settings-back");
  back->set_size_request(kChoiceHeight, kChoiceHeight);
  back->get_style_context()->add_class("diro-icon");
  back->signal_clicked().connect([this] {
    // With no navigator above the page, the press does nothing.
    if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) navigator->maybePop();
  });
  auto* about = Gtk::make_managed<Gtk::Button>();
  about->set_image(icon("dialog-information-symbolic"));
  about->set_tooltip_text("About sound filters");
  about->set_name("sound-settings-about");
  about->set_size_request(kChoiceHeight, kChoiceHeight);
  about->get_style_context()->add_class("diro-icon");
  about->signal_clicked().connect([this] { showHelp(); });
  // Made with plain new and not managed, so the caller has to take ownership, as build does with
  // its unique_ptr.
  return *new dashboard::DiroAppBar(dashboard::DiroAppBar::Options{
      .leading = back,
      .title = &words("Sound", "diro-app-bar-title"),
      .actions = {about},
      .toolbarHeight = 80,
      .leadingWidth = 80});
}

Gtk::Widget& DiroSoundSettings::buildList() {
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  list_->set_border_width(kListMargin);
  list_->pack_start(heading("Frequency emphasis"), Gtk::PACK_SHRINK);
  auto* frequencies = Gtk::make_managed<Gtk::FlowBox>();
  frequencies->set_selection_mode(Gtk::SELECTION_NONE);
  frequencies->set_homogeneous(false);
  frequencies->set_column_spacing(8);
  frequencies->set_row_spacing(8);
  frequencies->set_min_children_per_line(2);
  frequencies->set_max_children_per_line(12);
  for (int frequency : DiroSoundCatalog::kFrequencies) frequencies->add(frequencyButton(frequency));
  list_->pack_start(*frequencies, Gtk::PACK_SHRINK);
  list_->pack_start(heading("Sound quality"), Gtk::PACK_SHRINK);
  // The position in kContourLabels is the quality number itself, handed to change_ and compared in
  // showState; reordering the labels would change what a given number means.
  for (int quality = 0; quality < static_cast<int>(DiroSoundCatalog::kContourLabels.size()); ++quality) {
    list_->pack_start(qualityButton(quality), Gtk::PACK_SHRINK);
  }

  auto* applying = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  setAccessibleName(*applying, "Applying sound setting");
  applying->set_name("sound-settings-applying");
  applying->pack_start(*Gtk::make_managed<dashboard::DiroAlephLoader>(
                           dashboard::DiroAlephLoader::Options{.size = 24, .label = "Loading"}),
                       Gtk::PACK_SHRINK);
  if (refined_) {
    if (page_services::DiroAppearanceScope::isAwake(*this)) {
      applying->pack_start(icon("preferences-other-symbolic"), Gtk::PACK_SHRINK);
    }
    applying->pack_start(words("Applying sound setting…", "diro-body-medium"), Gtk::PACK_SHRINK);
  }
  applying->set_no_show_all(true);
  applyingRow_ = applying;
  list_->pack_start(*applying, Gtk::PACK_SHRINK);

  auto* error = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  error->set_name("sound-settings-error");
  if (refined_) error->pack_start(icon("dialog-error-symbolic"), Gtk::PACK_SHRINK);
  auto* errorTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  // The failure's sentence may carry a device's or a file's name longer than the row: it breaks
  // between letters where it must, as the other labels need not.
  errorLabel_ = &ui::wrappingLabel("", "diro-body-medium");
  errorLabel_->get_style_context()->add_class("error");
  errorTexts->pack_start(*errorLabel_, Gtk::PACK_SHRINK);
  if (refined_) {
    stillActive_ = &words("Your previous sound setting is still active.", "diro-body-small");
    errorTexts->pack_start(*stillActive_, Gtk::PACK_SHRINK);
  }
  error->pack_start(*errorTexts, Gtk::PACK_EXPAND_WIDGET);
  // The page's show_all_children now passes over this box and its contents, so the parts inside
  // are shown here by hand. After that, showState has just the box itself to show or hide.
  error->set_no_show_all(true);
  errorTexts->show_all();
  if (refined_) error->get_children().front()->show();
  errorBox_ = error;
  list_->pack_start(*error, Gtk::PACK_SHRINK);

  list_->pack_start(signalPath(), Gtk::PACK_SHRINK);
  return *list_;
}

Gtk::Widget& DiroSoundSettings::heading(const std::string& content) {
  Gtk::Label& label = words(content, "diro-title-medium");
  if (auto accessible = label.get_accessible()) accessible->set_role(Atk::ROLE_HEADING);
  // Remembered so that fitToScreen can swap the style class; each heading starts with the one for
  // narrow screens.
  headings_.push_back(&label);
  return label;
}

Gtk::Widget& DiroSoundSettings::frequencyButton(int frequency) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  content->set_halign(Gtk::ALIGN_CENTER);
  Gtk::Image& check = icon("object-select-symbolic");
  content->pack_start(check, Gtk::PACK_SHRINK);
  Gtk::Label& label = words(frequencyLabel(frequency), "diro-label-large");
  // Undoes the wrapping that words sets up, so that a label such as "440 Hz" stays on one line.
  label.set_line_wrap(false);
  content->pack_start(label, Gtk::PACK_SHRINK);
  button->add(*content);
  button->set_name("sound-frequency-" + std::to_string(frequency));
  setAccessibleName(*button, frequencyLabel(frequency) + " frequency emphasis");
  button->get_style_context()->add_class("diro-chip");
  int width = kFrequencyWidth;
  if (refined_) {
    if (auto* textSize = page_services::DiroTextSizeScope::maybeOf(*this)) {
      // The text size acts as a factor and the cast drops the fraction: 1.5 gives 174, 1.3 gives
      // 150 from 150.8, and 3 gives 348, which is cut to 280.
      width = std::min(kRefinedFrequencyWidthLimit, static_cast<int>(kFrequencyWidth * textSize->value()));
    }
  }
  button->set_size_request(width, kChoiceHeight);
  // Keeps show_all_children from revealing the mark on every chip; showState turns it on for the
  // selected one.
  check.set_no_show_all(true);
  // quality_ is read at the press, not when the button is made, so the new frequency is paired
  // with the quality then in force.
  button->signal_clicked().connect([this, frequency] { change(frequency, quality_); });
  // The -1 marks the setting this button leaves alone. Zero would not do, being the real choice
  // "Off"; showState tells the two kinds of button apart by the sign.
  choices_.push_back({button, &check, frequency, -1});
  return *button;
}

Gtk::Widget& DiroSoundSettings::qualityButton(int quality) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // quality must be a valid index into the labels, which the loop in buildList ensures.
  const std::string label(DiroSoundCatalog::kContourLabels[quality]);
  content->pack_start(words(label, "diro-label-large"), Gtk::PACK_EXPAND_WIDGET);
  Gtk::Image& check = icon("object-select-symbolic");
  content->pack_end(check, Gtk::PACK_SHRINK);
  button->add(*content);
  button->set_name("sound-quality-" + std::to_string(quality));
  setAccessibleName(*button, label + " sound quality");
  button->get_style_context()->add_class("diro-chip");
  // The -1 requests no particular width, so just the height is fixed.
  button->set_size_request(-1, kChoiceHeight);
  check.set_no_show_all(true);
  button->signal_clicked().connect([this, quality] { change(frequency_, quality); });
  choices_.push_back({button, &check, -1, quality});
  return *button;
}

Gtk::Widget& DiroSoundSettings::signalPath() {
  if (!refined_) return words("Frequency emphasis → Sound quality → Speaker", "diro-body-small");
  const char* arrow =
      page_services::DiroAppearanceScope::isAwake(*this) ? "go-next-symbolic" : "pan-end-symbolic";
  auto* path = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  path->set_name("sound-settings-signal-path");
  const char* steps[] = {"Frequency emphasis", "Sound quality", "Speaker"};
  for (int i = 0; i < 3; ++i) {
    // An arrow goes before each step but the first: three steps, two arrows.
    if (i > 0) path->pack_start(icon(arrow), Gtk::PACK_SHRINK);
    path->pack_start(words(steps[i], "diro-body-small"), Gtk::PACK_SHRINK);
  }
  return *path;
}

void DiroSoundSettings::showHelp() {
  ui::AlertDialog help{.title = "Speaker sound",
                       .message = kHelpText,
                       .actions = {{.label = "Close", .key = "sound-help-close"}},
                       .scrollable = refined_};
  // The dialog closes itself through its action; nothing waits for its result.
  ui::RouteResult shown = ui::showAlertDialog(*this, std::move(help));
  (void)shown;
}

void DiroSoundSettings::change(int frequency, int quality) {
  // A press while another setting is being applied is dropped, not queued.
  if (applying_) return;
  // The comparison is with the values last applied. Pressing the selected chip therefore does
  // nothing, while a choice that failed can be pressed again, because it never became current.
  if (frequency == frequency_ && quality == quality_) return;
  applying_ = true;
  error_.reset();
  showState();
  lifetime_.spawn(apply(frequency, quality), "Applying a sound setting");
}

platform::Task<void> DiroSoundSettings::apply(int frequency, int quality) {
  // Taken before the wait, because the page may be gone when the callback finishes; the check
  // below has to pass before any member is written.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  bool applied = false;
  try {
    co_await change_(frequency, quality);
    applied = true;
  } catch (const std::exception&) {
    applied = false;
  }
  // Left during the apply: the apply has finished, nothing is shown.
  ticket.check();
  if (applied) {
    // The new values are taken over after success alone. On failure the old ones remain, so
    // showState leaves the mark on the earlier choice and shows the error beside it.
    frequency_ = frequency;
    quality_ = quality;
  } else {
    error_ = kFailureMessage;
  }
  // Cleared on both paths; otherwise the chips would stay insensitive and change would refuse
  // every later press.
  applying_ = false;
  showState();
}

void DiroSoundSettings::showState() {
  // Not built yet: the build shows the state it finds.
  if (!list_) return;
  for (const Choice& choice : choices_) {
    // With frequency_ 0 and quality_ 2, the entry {0, -1} matches by frequency and {-1, 2} by
    // quality, so each group has its own selected button.
    const bool selected = choice.frequency >= 0 ? choice.frequency == frequency_ : choice.quality == quality_;
    choice.button->set_sensitive(!applying_);
    // The theme fills a checked chip with the selection colour.
    if (selected) {
      // The false adds the flag without clearing the others, so the insensitive state set just
      // above is kept.
      choice.button->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    } else {
      choice.button->unset_state_flags(Gtk::STATE_FLAG_CHECKED);
    }
    // Quality buttons always end with the mark; frequency buttons show it in the refined presentation.
    choice.check->set_visible(selected && (choice.quality >= 0 || refined_));
  }
  applyingRow_->set_visible(applying_);
  if (applying_) applyingRow_->show_all();
  errorLabel_->set_text(error_.value_or(""));
  // The text is set before the box is shown, and an empty error_ hides the whole box, including
  // the icon and the line about the previous setting.
  errorBox_->set_visible(error_.has_value());
}

void DiroSoundSettings::fitToScreen() {
  // The dashboard's palette on a screen at least 760 pixels wide.
  const bool tablet = accounts::accountTabletPalette(*this) != nullptr;
  const int margin = tablet ? kTabletListMargin : kListMargin;
  // This method runs at each mapping and each entry into a window, so the margin is written only
  // when it differs, which spares a needless layout.
  if (static_cast<int>(list_->get_border_width()) != margin) list_->set_border_width(margin);
  for (Gtk::Label* label : headings_) {
    auto style = label->get_style_context();
    // The headline class itself records which style is in force, so a repeated call changes
    // nothing. The other class is removed in the same step, or both would style the heading at
    // once.
    if (tablet && !style->has_class("diro-headline-small")) {
      style->remove_class("diro-title-medium");
      style->add_class("diro-headline-small");
    } else if (!tablet && style->has_class("diro-headline-small")) {
      style->remove_class("diro-headline-small");
      style->add_class("diro-title-medium");
    }
  }
}

}  // namespace diro::sound
