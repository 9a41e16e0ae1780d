/*
 * Ties a GTK editing widget to a text controller and builds the label, clear button, error, help
 * line and counter around it. Values from the controller go through showValue() into the widget;
 * edits in the widget are gathered into one microtask, read back, passed through typing assists
 * and formatters in userEdited(), and stored in the controller. shown_ holds the value both sides
 * last agreed on, and writing_ and pending_ keep the two directions from setting each other off.
 * The constructor leaves the editing widget alone, while decorate() uses it and so must run once
 * it exists. A registry of live fields lets findEditableTexts() list those below a widget.
 */
#include <diro/ui/editable_text.h>

#include <diro/platform/utf16_text.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/focus.h>
#include <diro/ui/keyboard_inset.h>
#include <diro/ui/media_query.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include "kit_style.h"

#include <gtk/gtk.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace diro::ui {
namespace {

std::pair<Gtk::InputPurpose, Gtk::InputHints> inputPurposeFor(const KeyboardType& keyboard,
                                                              bool obscure, bool autocorrect,
                                                              bool suggestions,
                                                              TextCapitalization capitalization) {
  Gtk::InputPurpose purpose = Gtk::INPUT_PURPOSE_FREE_FORM;
  switch (keyboard.kind) {
    case KeyboardKind::number:
      // A sign or a decimal point needs more than digits: "-3.5" fits NUMBER, while DIGITS allows
      // only 0 to 9.
      purpose = keyboard.signedNumber || keyboard.decimal ? Gtk::INPUT_PURPOSE_NUMBER
                                                          : Gtk::INPUT_PURPOSE_DIGITS;
      break;
    case KeyboardKind::phone:
      purpose = Gtk::INPUT_PURPOSE_PHONE;
      break;
    case KeyboardKind::emailAddress:
      purpose = Gtk::INPUT_PURPOSE_EMAIL;
      break;
    case KeyboardKind::url:
      purpose = Gtk::INPUT_PURPOSE_URL;
      break;
    case KeyboardKind::visiblePassword:
      purpose = Gtk::INPUT_PURPOSE_PASSWORD;
      break;
    case KeyboardKind::name:
      purpose = Gtk::INPUT_PURPOSE_NAME;
      break;
    default:
      break;
  }
  // Hiding the text overrides the purpose chosen above: a hidden number becomes a PIN, a hidden
  // e-mail address a PASSWORD.
  if (obscure) {
    purpose = keyboard.kind == KeyboardKind::number ? Gtk::INPUT_PURPOSE_PIN
                                                    : Gtk::INPUT_PURPOSE_PASSWORD;
  }
  auto hints = Gtk::INPUT_HINT_NONE;
  hints |= autocorrect ? Gtk::INPUT_HINT_SPELLCHECK : Gtk::INPUT_HINT_NO_SPELLCHECK;
  if (suggestions) hints |= Gtk::INPUT_HINT_WORD_COMPLETION;
  if (keyboard.kind == KeyboardKind::none) hints |= Gtk::INPUT_HINT_INHIBIT_OSK;
  if (capitalization == TextCapitalization::sentences && !obscure) hints |= Gtk::INPUT_HINT_UPPERCASE_SENTENCES;
  return {purpose, hints};
}

// The fields alive now and their GTK widgets, kept from construction: a field destroyed with its
// GTK widget no longer has one in its destructor. The fields below a widget are found from
// these, not by a walk over every widget below it: the correction host asks once a second of
// its whole page, and most pages hold no field or a few among hundreds of widgets.
std::unordered_map<EditableText*, GtkWidget*>& liveFields() {
  // Allocated once and not deleted, so a field destroyed while the program exits still finds a
  // live map.
  static auto* fields = new std::unordered_map<EditableText*, GtkWidget*>();
  return *fields;
}

// The same widgets as the map's values, held as a set so that reachedFrom() can test each parent
// without a search through the map.
std::unordered_set<GtkWidget*>& liveFieldWidgets() {
  static auto* widgets = new std::unordered_set<GtkWidget*>();
  return *widgets;
}

// The place of `child` among every child its container lists (internal ones included: a
// stack's hidden pages, an overlay's layers), or -1 when it lists it not.
int childIndex(GtkWidget* container, GtkWidget* child) {
  struct Looking {
    GtkWidget* child;
    int at = 0;
    int found = -1;
  } looking{child};
  // gtk_container_forall cannot be stopped early, so the count runs on after a match and found
  // keeps the first place.
  gtk_container_forall(
      GTK_CONTAINER(container),
      +[](GtkWidget* widget, gpointer data) {
        auto* l = static_cast<Looking*>(data);
        if (widget == l->child && l->found < 0) l->found = l->at;
        ++l->at;
      },
      &looking);
  return looking.found;
}

// Whether a depth-first search from `root` through every child its containers list reaches
// `field`: shown all the way where only shown widgets count, and through no other field (a
// field's parts are not searched). `place`: the child indices from `root` down, for tree order.
bool reachedFrom(GtkWidget* root, GtkWidget* field, Reach reach, std::vector<int>& place) {
  // First along the parents alone, which rules out at little cost the fields of other pages and
  // of hidden parts; then through each container's list of children.
  for (GtkWidget* at = field;;) {
    // Tested before the root check, so a hidden root reaches nothing when only shown widgets
    // count. The child-visible flag catches widgets that are visible themselves but that their
    // container keeps off screen.
    if (reach == Reach::shown && (!gtk_widget_get_visible(at) || !gtk_widget_get_child_visible(at))) return false;
    if (at == root) break;
    GtkWidget* parent = gtk_widget_get_parent(at);
    // A root that is itself a field is found, with an empty place, because the loop ends before
    // looking at its parent; the fields inside it are not.
    if (!parent || !GTK_IS_CONTAINER(parent) || liveFieldWidgets().contains(parent)) return false;
    at = parent;
  }
  for (GtkWidget* at = field; at != root; at = gtk_widget_get_parent(at)) {
    const int index = childIndex(gtk_widget_get_parent(at), at);
    if (index < 0) return false;
    // Collected from the field upwards and then reversed: for the third child of the root's second
    // child, 2 and 1 are pushed and become {1, 2}.
    place.push_back(index);
  }
  std::reverse(place.begin(), place.end());
  return true;
}

}  // namespace

// A controller passed in is kept as a plain pointer and must stay alive for as long as the field
// uses it; null makes the field create and own one.
EditableText::EditableText(platform::TextEditingController* controller, TextFieldOptions options,
                           KeyboardType defaultKeyboard, TextInputAction defaultAction)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      keyboardType_(options_.keyboardType.value_or(defaultKeyboard)),
      textInputAction_(options_.textInputAction.value_or(defaultAction)) {
  installKitStyle();
  liveFields().emplace(this, GTK_WIDGET(gobj()));
  liveFieldWidgets().insert(GTK_WIDGET(gobj()));
  if (!controller) {
    ownController_ = std::make_unique<platform::TextEditingController>();
    controller = ownController_.get();
  }
  controller_ = controller;
  // The limit joins the caller's formatters, so it applies to the user's edits. A value set on the
  // controller goes through showValue() and is not cut. A negative length counts as 0.
  if (options_.maxLength) {
    options_.inputFormatters.push_back(
        std::make_shared<platform::LengthLimitingTextInputFormatter>(std::max(0, *options_.maxLength)));
  }
  get_style_context()->add_class("diro-text-field");
  if (!options_.key.empty()) setKey(*this, options_.key);
  if (options_.scrollPadding > 0) keepRoomAboveKeyboard(*this, options_.scrollPadding);
  // The window's focus manager follows the focus from the first field on, so it can hand the
  // focus back after a dialog even when nothing else asked for it; and the focused field is
  // kept in view when the on-screen keyboard takes room.
  anchoring_ = onAnchored(*this, [](Gtk::Window& window) {
    FocusManager::of(window);
    keepFocusedFieldInView(window);
  });
  if (options_.autofocus) {
    // A widget can be mapped again and again, for instance as its page is hidden and shown, so the
    // flag limits autofocus to the first time.
    signal_map().connect([this] {
      if (autofocusDone_) return;
      autofocusDone_ = true;
      autofocusStep_ = scheduleMicrotask([this] {
        FocusManager* focus = FocusManager::maybeOf(*this);
        // Asked again when the step runs: by then another field may have the focus, or this one
        // may be off screen, and the focus must not be taken.
        if (focus && !focus->focusedField() && get_mapped()) requestFocus();
      });
    });
  }
}

EditableText::~EditableText() {
  if (auto kept = liveFields().find(this); kept != liveFields().end()) {
    liveFieldWidgets().erase(kept->second);
    liveFields().erase(kept);
  }
  // Both steps captured this, so they must not run once the field is gone.
  sync_.cancel();
  autofocusStep_.cancel();
}

EditableText* EditableText::maybeOf(const Gtk::Widget& widget) {
  Gtk::Widget* found = findAncestor(
      widget, [](Gtk::Widget& at) { return dynamic_cast<EditableText*>(&at) != nullptr; });
  return dynamic_cast<EditableText*>(found);
}

// Puts the label above the body, the clear button beside it and the footer below. The setters
// return early while their labels are null, so anything set before this is only stored in options_
// and shown at the end of this method.
void EditableText::decorate(Gtk::Widget& body) {
  set_spacing(4);
  // A screen reader names the field by its label, or by its hint when it has none.
  const std::string& spoken = options_.label.empty() ? options_.hint : options_.label;
  if (!spoken.empty()) {
    if (AtkObject* accessible = gtk_widget_get_accessible(editingWidget().gobj())) {
      atk_object_set_name(accessible, spoken.c_str());
    }
  }
  if (!options_.label.empty()) {
    label_ = std::make_unique<Gtk::Label>(options_.label);
    label_->set_xalign(0);
    label_->get_style_context()->add_class("diro-field-label");
    label_->set_mnemonic_widget(editingWidget());
    if (!options_.key.empty()) setKey(*label_, options_.key + "-label");
    pack_start(*label_, Gtk::PACK_SHRINK);
  }
  row_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row_->pack_start(body, Gtk::PACK_EXPAND_WIDGET);
  if (options_.clearButton) {
    clear_ = std::make_unique<Gtk::Button>();
    clear_->set_image_from_icon_name("edit-clear-symbolic", Gtk::ICON_SIZE_BUTTON);
    clear_->set_relief(Gtk::RELIEF_NONE);
    // Without focus of its own, the button leaves the caret in the field when clicked, and Tab
    // passes it by.
    clear_->set_can_focus(false);
    clear_->set_tooltip_text("Clear");
    clear_->set_valign(Gtk::ALIGN_CENTER);
    // Keeps show_all() on a parent from revealing the button over an empty field;
    // refreshClearButton() alone decides.
    clear_->set_no_show_all(true);
    if (!options_.key.empty()) setKey(*clear_, options_.key + "-clear");
    clear_->signal_clicked().connect([this] { clearByUser(); });
    row_->pack_start(*clear_, Gtk::PACK_SHRINK);
  }
  pack_start(*row_, Gtk::PACK_SHRINK);
  // Under the field: the error, or the help line, at the start; the counter at the end.
  footer_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  footer_->set_no_show_all(true);
  auto line = [this](const char* styleClass, const char* part) {
    auto label = std::make_unique<Gtk::Label>();
    label->set_xalign(0);
    label->set_line_wrap(true);
    label->get_style_context()->add_class(styleClass);
    label->set_no_show_all(true);
    if (!options_.key.empty()) setKey(*label, options_.key + part);
    return label;
  };
  error_ = line("diro-field-error", "-error");
  helper_ = line("diro-field-helper", "-helper");
  counter_ = line("diro-field-counter", "-counter");
  counter_->set_xalign(1);
  counter_->set_line_wrap(false);
  footer_->pack_start(*error_, Gtk::PACK_EXPAND_WIDGET);
  footer_->pack_start(*helper_, Gtk::PACK_EXPAND_WIDGET);
  footer_->pack_end(*counter_, Gtk::PACK_SHRINK);
  pack_start(*footer_, Gtk::PACK_SHRINK);
  // The class goes on the whole field, not on the editing widget, so the style can change the
  // label and footer along with it.
  editingWidget().property_has_focus().signal_changed().connect([this] {
    auto style = get_style_context();
    if (editingWidget().has_focus()) {
      style->add_class("diro-field-focused");
    } else {
      style->remove_class("diro-field-focused");
    }
    stateChanged();
  });
  setErrorText(options_.errorText);
  helper_->set_text(options_.helperText);
  // Shown before followController() subscribes, so that shown_ already matches when the first
  // notice comes.
  showValue(controller_->value());
  refreshClearButton();
  followController();
}

// The field's own controller is dropped last: followController() first moves the subscription to
// the new one, so nothing still refers to the old one when it is deleted.
void EditableText::setController(platform::TextEditingController& controller) {
  if (&controller == controller_) return;
  controller_ = &controller;
  showValue(controller_->value());
  refreshClearButton();
  followController();
  ownController_.reset();
}

void EditableText::followController() {
  controllerSubscription_ = controller_->listen([this] {
    // An edit by the user comes back here equal to shown_, because userEdited() sets that first;
    // the widget is then not rewritten under the caret.
    if (controller_->value() != shown_) {
      showValue(controller_->value());
      refreshClearButton();
    }
    // Outside the test above, since the opacity runs may change while the text stays the same.
    refreshTextOpacity();
  });
  refreshTextOpacity();
}

void EditableText::refreshTextOpacity() {
  std::vector<TextOpacityRun> runs;
  // Only over the controller's own text: a pre-edit shown in the widget moves the offsets.
  if (const auto* source = dynamic_cast<const TextOpacitySource*>(controller_);
      source && preedit_.empty()) {
    runs = source->textOpacityRuns();
  }
  if (runs == opacityRuns_) return;
  opacityRuns_ = std::move(runs);
  applyTextOpacity(opacityRuns_);
}

void EditableText::refreshFooter() {
  if (!footer_) return;
  const bool error = !options_.errorText.empty();
  // An error takes the place of the help line, so at most one of the two is visible.
  const bool helper = !error && !options_.helperText.empty();
  const bool counter = options_.maxLength && options_.showCounter;
  error_->set_visible(error);
  helper_->set_visible(helper);
  if (counter) {
    // Counts characters, not bytes: "né" takes 3 bytes in UTF-8 but shows as 2/10 with a maxLength
    // of 10.
    counter_->set_text(std::to_string(g_utf8_strlen(controller_->text().c_str(), -1)) + "/" +
                       std::to_string(*options_.maxLength));
  }
  counter_->set_visible(counter);
  footer_->set_visible(error || helper || counter);
}

void EditableText::setHelperText(std::string text) {
  options_.helperText = std::move(text);
  if (!helper_) return;
  helper_->set_text(options_.helperText);
  refreshFooter();
}

void EditableText::setCounterShown(bool shown) {
  options_.showCounter = shown;
  refreshFooter();
}

// Writes a value into the widget without touching the controller. It also drops a waiting sync, so
// a widget edit not yet read is replaced by this value.
void EditableText::showValue(const platform::TextEditingValue& value) {
  sync_.cancel();
  pending_ = false;
  shown_ = value;
  // While this is set, widgetChanged() ignores the signals the write causes; without it, each
  // value written would come back as an edit by the user.
  writing_ = true;
  // Only a different text ends the composition; a change of selection alone leaves it running.
  if (!preedit_.empty() && readWidget().text != value.text) {
    // The value from outside replaces what was being composed.
    preedit_.clear();
    GtkWidget* editing = editingWidget().gobj();
    // GTK's input context still holds the old pre-edit, and would go on composing it into the new
    // text unless it is reset.
    if (GTK_IS_ENTRY(editing)) gtk_entry_reset_im_context(GTK_ENTRY(editing));
    if (GTK_IS_TEXT_VIEW(editing)) gtk_text_view_reset_im_context(GTK_TEXT_VIEW(editing));
  }
  writeWidget(value);
  writing_ = false;
  valueShown();
  refreshFooter();
}

// One keystroke can change text, caret and pre-edit with a signal for each. The first schedules a
// sync and the others find pending_ set, so the widget is read once, after it has settled.
void EditableText::widgetChanged() {
  if (writing_ || pending_) return;
  pending_ = true;
  sync_ = scheduleMicrotask([this] { syncNow(); });
}

void EditableText::syncNow() {
  // Matters when this is called directly: the scheduled run would otherwise process the same edit
  // a second time.
  sync_.cancel();
  pending_ = false;
  // A value comes back only when the text in the widget has to be replaced.
  std::optional<platform::TextEditingValue> rewrite = userEdited(readWidget());
  if (rewrite) showValue(*rewrite);
  valueShown();
}

void EditableText::onPreeditChanged(GtkWidget*, const char* preedit, gpointer field) {
  auto* self = static_cast<EditableText*>(field);
  self->preedit_ = preedit ? preedit : "";
  self->widgetChanged();
}

// Takes the widget's value as the user's edit and stores the result in the controller. With
// maxLength 3 and "abc" typed on to "abcd", the limiter cuts the text back to "abc", which differs
// from the proposal and is returned for the widget to show.
std::optional<platform::TextEditingValue> EditableText::userEdited(
    platform::TextEditingValue proposed) {
  const platform::TextEditingValue old = controller_->value();
  platform::TextEditingValue next = proposed;
  // Text still being composed is stored as it is, since rewriting it would disturb the input
  // method. A mere caret move needs no formatting either.
  if (next.text != old.text && !next.isComposing()) {
    next = platform::applyTypingAssists(typingAssists(), old, std::move(next));
    next = platform::applyFormatters(options_.inputFormatters, old, std::move(next));
  }
  std::optional<platform::TextEditingValue> rewrite;
  if (next.text != proposed.text) rewrite = next;
  // Must come before setValue(), whose listeners include the one from followController() that
  // compares against shown_.
  shown_ = next;
  controller_->setValue(next);
  refreshClearButton();
  refreshFooter();
  // Called after the controller holds the new value, so a callback that reads it sees the same
  // text. Caret moves do not count as changes.
  if (next.text != old.text && options_.onChanged) options_.onChanged(next.text);
  return rewrite;
}

platform::TypingAssists EditableText::typingAssists() const {
  // An open on-screen keyboard shifts for a sentence itself (the input hint asks it to), and
  // a letter its user typed in lower case there is meant so.
  const bool capitals = options_.textCapitalization == TextCapitalization::sentences && !options_.obscureText &&
                        !MediaQuery::of(*this).keyboardOpen();
  // A hidden text must stay exactly as typed; a replaced quote or dash would go unseen and make a
  // password wrong.
  const bool punctuation = !options_.obscureText;
  return {.capitalizeSentences = capitals,
          .smartQuotes = options_.smartQuotes && punctuation,
          .smartDashes = options_.smartDashes && punctuation};
}

void EditableText::submit() {
  // A copy, so the callback gets a steady string even if it changes the controller.
  const std::string text = controller_->text();
  if (options_.onSubmitted) options_.onSubmitted(text);
  if (textInputAction_ == TextInputAction::next || textInputAction_ == TextInputAction::previous) {
    // Looked up after the callback, which may have taken the field out of its window; the focus
    // then stays where it is.
    if (Gtk::Window* window = anchoringWindow(*this)) {
      g_signal_emit_by_name(window->gobj(), "move-focus",
                            textInputAction_ == TextInputAction::next ? GTK_DIR_TAB_FORWARD
                                                                      : GTK_DIR_TAB_BACKWARD);
    }
  }
}

// showValue() leaves the controller alone, so userEdited() still finds the old text there, sees a
// change and calls onChanged. onCleared follows, with the controller already updated.
void EditableText::clearByUser() {
  platform::TextEditingValue empty{{}, platform::TextSelection::collapsed(0), {}};
  showValue(empty);
  userEdited(empty);
  if (options_.onCleared) options_.onCleared();
}

void EditableText::refreshClearButton() {
  if (!clear_) return;
  const bool show = !controller_->text().empty() && !options_.readOnly;
  if (show) {
    clear_->show();
  } else {
    clear_->hide();
  }
}

void EditableText::setErrorText(std::string text) {
  options_.errorText = std::move(text);
  if (!error_) return;
  error_->set_text(options_.errorText);
  // The "error" class is the one GTK themes style on entries; the field's own class marks the
  // whole box.
  auto editingStyle = editingWidget().get_style_context();
  if (options_.errorText.empty()) {
    editingStyle->remove_class("error");
    get_style_context()->remove_class("diro-field-invalid");
  } else {
    editingStyle->add_class("error");
    get_style_context()->add_class("diro-field-invalid");
  }
  refreshFooter();
  stateChanged();
}

void EditableText::setReadOnly(bool readOnly) {
  options_.readOnly = readOnly;
  applyReadOnly(readOnly);
  refreshClearButton();
}

void EditableText::setObscureText(bool obscure) {
  if (obscure == options_.obscureText) return;
  options_.obscureText = obscure;
  applyObscureText(obscure);
}

void EditableText::applyInputPurpose(Gtk::Widget& editing) {
  auto [purpose, hints] = inputPurposeFor(keyboardType_, options_.obscureText, options_.autocorrect,
                                          options_.enableSuggestions, options_.textCapitalization);
  // GtkEntry and GtkTextView both have properties of these names, so one call serves either kind
  // of editing widget.
  g_object_set(editing.gobj(), "input-purpose", static_cast<GtkInputPurpose>(purpose),
               "input-hints", static_cast<GtkInputHints>(hints), nullptr);
}

Route* EditableText::route() const { return Route::maybeOf(*this); }

bool EditableText::mounted() const { return anchoringWindow(*this) != nullptr; }

bool EditableText::hasFocus() { return editingWidget().has_focus(); }

void EditableText::requestFocus() {
  Gtk::Widget& editing = editingWidget();
  if (GTK_IS_ENTRY(editing.gobj())) {
    // A plain grab_focus() on an entry selects all its text by default, and the next key typed
    // would replace it.
    gtk_entry_grab_focus_without_selecting(GTK_ENTRY(editing.gobj()));
  } else {
    editing.grab_focus();
  }
}

int EditableText::lineHeight() {
  Glib::RefPtr<Pango::Context> context = editingWidget().get_pango_context();
  Pango::FontMetrics metrics = context->get_metrics(context->get_font_description());
  // Pango measures in units of 1024 to a pixel, and this rounds up: an ascent of 14000 and a
  // descent of 4000 make 18000 units, about 17.6, so 18 pixels.
  return (metrics.get_ascent() + metrics.get_descent() + PANGO_SCALE - 1) / PANGO_SCALE;
}

int EditableText::caretWidth() {
  gfloat ratio = 0.04f;
  gtk_widget_style_get(editingWidget().gobj(), "cursor-aspect-ratio", &ratio, nullptr);
  // The 1 added keeps the caret visible on small fonts: at a ratio of 0.04, a line of 20 gives
  // 1.8, cut to 1, and a line of 30 gives 2.2, cut to 2.
  return static_cast<int>(lineHeight() * ratio + 1);
}

std::vector<EditableText*> findEditableTexts(Gtk::Widget& root, Reach reach) {
  // The map has no useful order, so each field is kept with its child indices. Vectors compare
  // element by element, which puts {0, 5} before {1, 2}.
  std::vector<std::pair<std::vector<int>, EditableText*>> reached;
  for (const auto& [field, widget] : liveFields()) {
    std::vector<int> place;
    if (reachedFrom(root.gobj(), widget, reach, place)) reached.emplace_back(std::move(place), field);
  }
  // In tree order, as a walk from `root` would meet them.
  std::sort(reached.begin(), reached.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<EditableText*> found;
  found.reserve(reached.size());
  for (auto& [place, field] : reached) found.push_back(field);
  return found;
}

}  // namespace diro::ui
