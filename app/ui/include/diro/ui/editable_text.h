#pragma once

// EditableText: what every writing field of the kit is, seen from outside. A field binds one
// editing widget (a Gtk::Entry or a Gtk::TextView) to a platform::TextEditingController and
// carries the settings that services working on writing read (the correction host above all):
// read-only, keyboard type, autocorrect and suggestion flags, obscured text, input formatters,
// change callback, line limits, the route it is on, and the boxes of a selection.
//
// Services find the fields below a widget with findEditableTexts() and the field that holds
// the focus with EditableText::maybeOf(focusWidget).

#include <diro/platform/text_editing.h>
#include <diro/platform/typing_assists.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>

#include <gdkmm/rectangle.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <pangomm/layout.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {

class Route;

enum class KeyboardKind {
  text,
  multiline,
  number,
  phone,
  datetime,
  emailAddress,
  url,
  visiblePassword,
  name,
  streetAddress,
  // Fed by the shell's own keyboard: no on-screen keyboard is asked for.
  none,
};

struct KeyboardType {
  KeyboardKind kind = KeyboardKind::text;
  // For numbers: whether a sign and a decimal point are allowed.
  bool signedNumber = false;
  bool decimal = false;

  static KeyboardType number(bool signedNumber = false, bool decimal = false) {
    return {KeyboardKind::number, signedNumber, decimal};
  }
  bool operator==(const KeyboardType&) const = default;
};

// What the keyboard's action key does (and what pressing Enter in the field means).
enum class TextInputAction { none, done, go, search, send, next, previous, newline };

// Which letters start with a capital: none on their own, or the first of every sentence.
enum class TextCapitalization { none, sentences };

struct TextFieldOptions {
  // The field's key; its parts are keyed from it: "<key>-input" (the Gtk::Entry or
  // Gtk::TextView), "<key>-label", "<key>-error", "<key>-helper", "<key>-counter",
  // "<key>-clear".
  std::string key;
  std::string label;
  // Shown in the field while it is empty.
  std::string hint;
  std::string errorText;
  // A line of help under the field (the error text takes its place while there is one).
  std::string helperText;
  // At most this many characters (code points): longer input is cut at the limit, and a
  // counter under the field shows the count against it ("3/4").
  std::optional<int> maxLength;
  bool showCounter = true;
  // A button that empties the field, shown while it holds text.
  bool clearButton = false;
  bool readOnly = false;
  bool obscureText = false;
  // Multi-line fields start from `multiline`.
  std::optional<KeyboardType> keyboardType;
  // Multi-line fields start from `newline` (Enter breaks the line); any other action makes
  // Enter submit.
  std::optional<TextInputAction> textInputAction;
  bool autocorrect = true;
  bool enableSuggestions = true;
  // Sentences start with a capital: the on-screen keyboard is asked to shift for them, and
  // while none is open the field itself capitalises a letter typed where a sentence starts
  // (see platform::TypingAssists).
  TextCapitalization textCapitalization = TextCapitalization::none;
  // A straight quote typed becomes a curly one; two hyphens typed become an em dash.
  bool smartQuotes = false;
  bool smartDashes = false;
  // Run in order on every change the user makes.
  platform::TextInputFormatters inputFormatters;
  // The new text after every change the user makes (not after changes of the controller).
  std::function<void(const std::string&)> onChanged;
  // The text when the keyboard's action is pressed.
  std::function<void(const std::string&)> onSubmitted;
  // After the clear button emptied the field (and onChanged heard the empty text).
  std::function<void()> onCleared;
  // Multi-line fields: shown lines grow from minLines to maxLines, then the text scrolls.
  // No maxLines: unlimited. Single-line fields are always 1 and 1.
  int minLines = 1;
  std::optional<int> maxLines = 1;
  // The field takes the focus when it is first shown, unless another field has it.
  bool autofocus = false;
  // A tap anywhere outside the field removes its focus (see FocusManager).
  bool unfocusOnTapOutside = false;
  // When the focused field is scrolled into view above the on-screen keyboard, this many
  // pixels stay free below it (see keepRoomAboveKeyboard).
  int scrollPadding = 0;
};

// A part of a field's text drawn fainter than the rest (a replacement fading in): a range of
// UTF-16 offsets of the controller's text and its opacity from 0 to 1.
struct TextOpacityRun {
  platform::TextRange range;
  double opacity = 1;
  bool operator==(const TextOpacityRun&) const = default;
};

// A controller that also implements this has fields draw the runs it answers, over the
// text they show; it notifies its listeners whenever its runs change.
class TextOpacitySource {
 public:
  virtual ~TextOpacitySource() = default;
  virtual std::vector<TextOpacityRun> textOpacityRuns() const = 0;
};

class EditableText : public Gtk::Box {
 public:
  ~EditableText() override;

  // The field whose widgets include `widget` (the field itself or one of its parts), or null.
  static EditableText* maybeOf(const Gtk::Widget& widget);

  platform::TextEditingController& controller() const { return *controller_; }
  // Binds the field to another controller; the field shows its value at once.
  void setController(platform::TextEditingController& controller);

  // The Gtk::Entry or Gtk::TextView that holds the focus and takes the keys.
  virtual Gtk::Widget& editingWidget() = 0;

  bool readOnly() const { return options_.readOnly; }
  const KeyboardType& keyboardType() const { return keyboardType_; }
  TextInputAction textInputAction() const { return textInputAction_; }
  bool autocorrect() const { return options_.autocorrect; }
  bool enableSuggestions() const { return options_.enableSuggestions; }
  TextCapitalization textCapitalization() const { return options_.textCapitalization; }
  bool obscureText() const { return options_.obscureText; }
  const platform::TextInputFormatters& inputFormatters() const { return options_.inputFormatters; }
  const std::function<void(const std::string&)>& onChanged() const { return options_.onChanged; }
  int minLines() const { return options_.minLines; }
  std::optional<int> maxLines() const { return options_.maxLines; }
  bool unfocusOnTapOutside() const { return options_.unfocusOnTapOutside; }
  const std::string& key() const { return options_.key; }

  const std::string& errorText() const { return options_.errorText; }
  // Shows `text` below the field (and marks the field), or nothing when empty.
  void setErrorText(std::string text);
  // The help line below the field; empty hides it.
  void setHelperText(std::string text);
  // Whether the counter shows (only for fields with a maximum length).
  void setCounterShown(bool shown);
  void setReadOnly(bool readOnly);
  // Hides the text behind a dot per character (a password shown or hidden by its owner), and
  // tells the input method the field is a password or not.
  void setObscureText(bool obscure);

  // The route the field is on, or null.
  Route* route() const;
  // In a window.
  bool mounted() const;
  bool hasFocus();
  // Gives the field the focus without selecting its text.
  void requestFocus();

  // The boxes that cover `range` (UTF-16 offsets of the controller's text), one per line it
  // spans, in the editing widget's coordinates.
  virtual std::vector<Gdk::Rectangle> selectionBoxes(platform::TextRange range) = 0;
  // The width of the caret, in pixels.
  int caretWidth();
  // The height of one line of text, in pixels.
  int lineHeight();
  // The laid-out text as the field draws it, and where its top-left corner lies in the
  // editing widget.
  virtual Glib::RefPtr<Pango::Layout> textLayout() = 0;
  virtual Gdk::Point textLayoutOrigin() = 0;

 protected:
  EditableText(platform::TextEditingController* controller, TextFieldOptions options,
               KeyboardType defaultKeyboard, TextInputAction defaultAction);

  // Puts the decoration (label above, error below) around `body`. Called once by the
  // subclass's constructor.
  void decorate(Gtk::Widget& body);
  const TextFieldOptions& options() const { return options_; }

  // What the editing widget shows: its text with the pre-edit put in at the caret as the
  // composing range.
  virtual platform::TextEditingValue readWidget() const = 0;
  // Puts `value` into the editing widget (called with the widget's own signals muted).
  virtual void writeWidget(const platform::TextEditingValue& value) = 0;
  virtual void applyReadOnly(bool readOnly) = 0;
  // Fields that can hide their text do so; others keep showing it.
  virtual void applyObscureText(bool) {}
  // After the field took a value, from the user or the controller.
  virtual void valueShown() {}
  // After the field took or lost the focus, or its error text changed.
  virtual void stateChanged() {}
  // Draws `runs` (none: the whole text at full opacity) over the text the widget shows.
  virtual void applyTextOpacity(const std::vector<TextOpacityRun>& runs) = 0;

  // Shows `value` in the widget (a change from outside, or the formatters' result).
  void showValue(const platform::TextEditingValue& value);
  // The widget's text, caret or selection changed: the controller hears the value they make
  // together once the event that changed them is handled (one key can change the text, the
  // caret and the pre-edit one after the other).
  void widgetChanged();
  // Hands what the widget shows to the controller now (before a submit reads it).
  void syncNow();
  // The "preedit-changed" handler of Gtk::Entry and Gtk::TextView.
  static void onPreeditChanged(GtkWidget* widget, const char* preedit, gpointer field);
  const std::string& preedit() const { return preedit_; }
  // Runs the submit callback with the current text.
  void submit();
  // Empties the field as the clear button does.
  void clearByUser();
  // The clear button follows whether there is text.
  void refreshClearButton();

  // Sets GTK's input purpose and hints of the editing widget from the settings.
  void applyInputPurpose(Gtk::Widget& editing);

 private:
  void followController();
  // What is done to each character typed, from the options and whether an on-screen keyboard
  // is open.
  platform::TypingAssists typingAssists() const;
  // Hands the controller's opacity runs to the widget when they changed.
  void refreshTextOpacity();
  // The footer: the error or the help line, and the counter.
  void refreshFooter();

  TextFieldOptions options_;
  KeyboardType keyboardType_;
  TextInputAction textInputAction_;
  std::unique_ptr<platform::TextEditingController> ownController_;
  platform::TextEditingController* controller_ = nullptr;
  platform::Subscription controllerSubscription_;
  // The user changed the text, selection or composing range to `proposed`: formatters run,
  // the controller takes the result and the change callback hears a new text. Returns the
  // value the widget must show when the formatters changed the text.
  std::optional<platform::TextEditingValue> userEdited(platform::TextEditingValue proposed);

  platform::TextEditingValue shown_;
  std::vector<TextOpacityRun> opacityRuns_;
  std::string preedit_;
  bool writing_ = false;
  bool pending_ = false;
  ScheduledStep sync_;
  ScheduledStep autofocusStep_;
  platform::Subscription anchoring_;
  std::unique_ptr<Gtk::Label> label_;
  std::unique_ptr<Gtk::Label> error_;
  std::unique_ptr<Gtk::Label> helper_;
  std::unique_ptr<Gtk::Label> counter_;
  std::unique_ptr<Gtk::Box> footer_;
  std::unique_ptr<Gtk::Button> clear_;
  std::unique_ptr<Gtk::Box> row_;
  bool autofocusDone_ = false;
};

// The fields at or below `root`, depth first in child order; the parts of a field are not
// searched further. Reach::all includes hidden widgets and kept pages.
std::vector<EditableText*> findEditableTexts(Gtk::Widget& root, Reach reach = Reach::all);

}  // namespace diro::ui
