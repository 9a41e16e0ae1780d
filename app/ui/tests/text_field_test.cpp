/*
 * Drives the text fields of the kit with synthetic keys and taps in a test window, then compares
 * what the controllers, the GTK widgets and the callbacks report. Most tests share a form page
 * that sits on a navigator route, so focus, dialogs and routes interact as they do in an app.
 * Input goes through the window or a field, changes the field's controller, and is read back from
 * there. Focus and layout settle in later turns of the main loop, so a test pumps before it reads
 * either. Fields that a test makes for itself are locals placed on the longer-lived page, and most
 * tests take them off again before they return.
 */
#include <diro/ui/text_field.h>

#include <diro/testing/screen.h>
#include <diro/ui/dialog.h>
#include <diro/ui/focus.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <diro/platform/utf16_text.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

using platform::TextEditingController;
using platform::TextEditingValue;
using platform::TextRange;
using platform::TextSelection;

// A sign-up form of the kit: a name (at most 8 characters, focused first), an obscured
// password whose Enter submits, a multi-line note of 2 to 4 lines, a submit button, and a
// button that opens a dialog.
class FormPage : public Gtk::Box {
 public:
  FormPage()
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        nameField(name, {.key = "form-name",
                         .label = "Name",
                         .hint = "Your name",
                         .textInputAction = TextInputAction::next,
                         .inputFormatters = {std::make_shared<
                             platform::LengthLimitingTextInputFormatter>(8)},
                         .onChanged = [this](const std::string& text) { changes.push_back(text); },
                         .autofocus = true}),
        passwordField(password, {.key = "form-password",
                                 .label = "Password",
                                 .obscureText = true,
                                 .onSubmitted = [this](const std::string&) { submit(); }}),
        noteField(note, {.key = "form-note",
                         .label = "Note",
                         .hint = "Anything else?",
                         .minLines = 2,
                         .maxLines = 4}),
        send("Send"),
        ask("Ask") {
    // The keys are the names by which the tests find and press these widgets, so a renamed key
    // breaks the lookups and not the build.
    setKey(send, "form-send");
    setKey(ask, "form-ask");
    send.signal_clicked().connect([this] { submit(); });
    ask.signal_clicked().connect([this] {
      showAlertDialog(*this, AlertDialog{.title = "Sure?",
                                         .actions = {{.label = "OK", .key = "form-dialog-ok"}}},
                      {.key = "form-dialog"});
    });
    pack_start(nameField, Gtk::PACK_SHRINK);
    pack_start(passwordField, Gtk::PACK_SHRINK);
    pack_start(noteField, Gtk::PACK_SHRINK);
    pack_start(send, Gtk::PACK_SHRINK);
    pack_start(ask, Gtk::PACK_SHRINK);
  }

  // Joins the three texts with slashes as they are at this moment. An empty note leaves a trailing
  // slash, as in "Ada/s3cret/". One entry is added per call, so the size of the vector counts the
  // submits.
  void submit() { submitted.push_back(name.text() + "/" + password.text() + "/" + note.text()); }

  // The controllers stand before the fields because members are constructed in order of
  // declaration and destroyed in reverse: the fields are handed them in the initializer list, and
  // they outlive the fields.
  TextEditingController name;
  TextEditingController password;
  TextEditingController note;
  TextField nameField;
  TextField passwordField;
  MultilineTextField noteField;
  Gtk::Button send;
  Gtk::Button ask;
  // What onChanged of the name field reported, in order; the other two fields do not write here.
  std::vector<std::string> changes;
  std::vector<std::string> submitted;
};

// Puts a fresh form on a navigator for each test. The navigator is declared after the window and
// so is destroyed before it.
class TextFieldTest : public ::testing::Test {
 protected:
  testing::TestWindow window;
  Navigator navigator;
  // Not owned: the page belongs to the route pushed in SetUp, so the pointer holds only as long as
  // that route lives.
  FormPage* page = nullptr;

  void SetUp() override {
    window.show(navigator);
    auto made = std::make_unique<FormPage>();
    // The plain pointer has to be taken before the move, which leaves `made` empty.
    page = made.get();
    navigator.push(std::make_shared<PageRoute>(std::move(made), RouteSettings{"form"}));
    // Lets the window lay out and draw once, so that the tests start from widgets with a size.
    testing::pumpFrame(window);
  }

  FocusManager& focus() { return FocusManager::of(window.window()); }
};

TEST_F(TextFieldTest, TheFormIsDrivenByKeysFromAutofocusToOneSubmit) {
  // Autofocus may land some turns after the page is shown, hence the wait. It is an assertion
  // because the rest of the test builds on this focus.
  ASSERT_TRUE(testing::pumpUntil([&] { return focus().focusedField() == &page->nameField; },
                                 "the first field to take the focus"));
  std::vector<TextEditingValue> seen;
  // The subscription must be kept in a variable to go on listening. It is declared after `seen`,
  // so it ends before the vector its callback writes to.
  platform::Subscription watching =
      page->name.listen([&] { seen.push_back(page->name.value()); });
  testing::typeInto(page->nameField, "Ada");
  ASSERT_EQ(seen.size(), 3u) << "one change per key";
  EXPECT_EQ(seen[0], (TextEditingValue{"A", TextSelection::collapsed(1), {}}));
  EXPECT_EQ(seen[2], (TextEditingValue{"Ada", TextSelection::collapsed(3), {}}));

  // A composed character: the pre-edit shows in the controller as the composing range.
  std::vector<TextEditingValue> whileComposing;
  // The character is entered by its code, so the pre-edit is the letter u and the hex digits e9.
  // The callback reads the controller while that is still uncommitted.
  testing::composeInto(window.window(), U'\u00e9',
                       [&] { whileComposing.push_back(page->name.value()); });
  ASSERT_EQ(whileComposing.size(), 1u);
  EXPECT_TRUE(whileComposing[0].isComposing());
  EXPECT_EQ(whileComposing[0].text, "Adaue9");
  // The pre-edit is three characters long and starts behind "Ada", so it covers 3 to 6. The commit
  // puts one character in its place, which leaves the caret at 4.
  EXPECT_EQ(whileComposing[0].composing, (TextRange{3, 6}));
  EXPECT_EQ(page->name.value(), (TextEditingValue{"Ada\u00e9", TextSelection::collapsed(4), {}}));

  // The length formatter cuts what goes past 8 characters; the change callback hears what
  // the field took.
  testing::typeInto(page->nameField, " Lovelace");
  // Four characters are there already, so four of the nine typed fit: a space and "Lov". The limit
  // counts characters: the accented letter takes two bytes in UTF-8, and the text that is kept has
  // nine bytes.
  EXPECT_EQ(page->name.text(), "Ada\u00e9 Lov");
  EXPECT_EQ(page->nameField.entry().get_text(), "Ada\u00e9 Lov");
  EXPECT_EQ(page->changes.back(), "Ada\u00e9 Lov");

  // Enter on the name moves to the password; Enter on the password submits once.
  testing::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_EQ(focus().focusedField(), &page->passwordField);
  // The newline is typed as Enter, which a one-line field takes as a submit, so it does not show
  // up in the text below.
  testing::typeInto(page->passwordField, "s3cret\n");
  EXPECT_EQ(page->password.text(), "s3cret");
  EXPECT_EQ(page->passwordField.entry().get_visibility(), false);
  EXPECT_EQ(page->submitted, std::vector<std::string>{"Ada\u00e9 Lov/s3cret/"});

  // Enter in the note breaks the line and submits nothing.
  testing::typeInto(page->noteField, "one\ntwo");
  EXPECT_EQ(page->note.text(), "one\ntwo");
  // Three letters, the line break and three letters: the break counts as one, so the caret is at
  // 7.
  EXPECT_EQ(page->note.selection(), TextSelection::collapsed(7));
  EXPECT_EQ(page->submitted.size(), 1u);
}

// Covers the field in two ways, by a dialog and by a route, and expects the same both times: no
// focused field while covered, and the note focused again afterwards without a new request.
TEST_F(TextFieldTest, FocusComesBackToTheFieldWhenADialogOrRouteAboveCloses) {
  page->noteField.requestFocus();
  testing::pump();
  ASSERT_EQ(focus().focusedField(), &page->noteField);
  testing::press(window, "form-ask");
  ASSERT_NE(testing::maybeFind(window, "form-dialog"), nullptr);
  EXPECT_EQ(focus().focusedField(), nullptr) << "keys no longer reach the covered field";
  // The key goes to the window and not to a named field, so it would land in the note if the note
  // still had the focus behind the dialog.
  testing::pressKey(window.window(), GDK_KEY_x);
  EXPECT_EQ(page->note.text(), "");
  testing::press(window, "form-dialog-ok");
  // The focus may return some turns after the dialog has closed, so the test waits for it instead
  // of checking at once.
  ASSERT_TRUE(testing::pumpUntil([&] { return focus().focusedField() == &page->noteField; },
                                 "the focus to come back to the note"));

  // The new page is a bare label with no field in it, so nothing on it can become the focused
  // field.
  navigator.push(std::make_shared<PageRoute>(std::make_unique<Gtk::Label>("above"),
                                             RouteSettings{"above"}));
  testing::pump();
  EXPECT_EQ(focus().focusedField(), nullptr);
  navigator.pop();
  ASSERT_TRUE(testing::pumpUntil([&] { return focus().focusedField() == &page->noteField; },
                                 "the focus to come back after the route"));
  testing::typeInto(page->noteField, "back");
  EXPECT_EQ(page->note.text(), "back");
}

TEST_F(TextFieldTest, FieldsAreFoundBelowAKeyWithWhatTheCorrectionHostReads) {
  // The result follows the order in which the page packed its fields: name, password, note. The
  // indexes below rely on that.
  std::vector<EditableText*> fields = findEditableTexts(*page);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], &page->nameField);
  EXPECT_EQ(fields[2], &page->noteField);
  // Goes the other way, from the GTK widget inside a field to the field that owns it.
  EXPECT_EQ(EditableText::maybeOf(page->noteField.textView()), &page->noteField);
  // One row per field of what it should report about itself, next to the input purpose its GTK
  // widget should carry.
  struct Expected {
    EditableText* field;
    KeyboardKind keyboard;
    bool obscure;
    std::optional<int> maxLines;
    Gtk::InputPurpose purpose;
  };
  const Expected expected[] = {
      {fields[0], KeyboardKind::text, false, 1, Gtk::INPUT_PURPOSE_FREE_FORM},
      {fields[1], KeyboardKind::text, true, 1, Gtk::INPUT_PURPOSE_PASSWORD},
      {fields[2], KeyboardKind::multiline, false, 4, Gtk::INPUT_PURPOSE_FREE_FORM},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.field->key());
    EXPECT_EQ(e.field->keyboardType().kind, e.keyboard);
    EXPECT_EQ(e.field->obscureText(), e.obscure);
    EXPECT_EQ(e.field->maxLines(), e.maxLines);
    EXPECT_TRUE(e.field->autocorrect());
    EXPECT_FALSE(e.field->readOnly());
    // Checked for null first, since the comparison below would also hold if both sides were null.
    EXPECT_NE(e.field->route(), nullptr);
    EXPECT_EQ(e.field->route(), navigator.currentRoute().get());
    EXPECT_TRUE(e.field->mounted());
    GtkInputPurpose purpose;
    // The property is read by name through GObject, because the entry and the text view are
    // different classes that both have an "input-purpose".
    g_object_get(e.field->editingWidget().gobj(), "input-purpose", &purpose, nullptr);
    EXPECT_EQ(purpose, static_cast<GtkInputPurpose>(e.purpose));
  }
  EXPECT_EQ(page->nameField.inputFormatters().size(), 1u);
  EXPECT_GE(page->nameField.caretWidth(), 1);

  // The boxes of a selection lie over its characters, one per line.
  page->name.setValue({"Ada Lovelace", TextSelection::collapsed(0), {}});
  page->note.setValue({"first\nsecond", TextSelection::collapsed(0), {}});
  // The boxes come from the laid-out text, so the new texts need a frame before they are measured.
  testing::pumpFrame(window);
  // In "Ada Lovelace" the range 4 to 8 is "Love" and 0 to 4 is "Ada " with its space, so the first
  // box has to start where the second ends or further right.
  std::vector<Gdk::Rectangle> word = page->nameField.selectionBoxes({4, 8});
  ASSERT_EQ(word.size(), 1u);
  std::vector<Gdk::Rectangle> start = page->nameField.selectionBoxes({0, 4});
  ASSERT_EQ(start.size(), 1u);
  EXPECT_GT(word[0].get_width(), 0);
  EXPECT_GE(word[0].get_x(), start[0].get_x() + start[0].get_width());
  // An empty range gives no box at all, not one of zero width.
  EXPECT_TRUE(page->nameField.selectionBoxes({2, 2}).empty());
  // In "first\nsecond" the break is at 5, so 3 to 9 takes "st" from the first line and "sec" from
  // the second: two boxes, the second one lower.
  std::vector<Gdk::Rectangle> lines = page->noteField.selectionBoxes({3, 9});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GT(lines[1].get_y(), lines[0].get_y());

}

// The search meets the fields as a walk down from the root would, whatever order they were made
// in: hidden ones and a stack's hidden page only with Reach::all, a field's parts never, and
// nothing outside the root or of a field gone.
TEST(FindEditableTextsTest, FindsTheFieldsBelowARootInTreeOrder) {
  // Made in the reverse of their places below the root.
  auto gone = std::make_unique<TextField>();
  TextField elsewhere, inner, outer, onHiddenPage, onShownPage, shown, hidden;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL), hiddenBox, shownPage, hiddenPage, other;
  Gtk::Stack stack;
  hiddenBox.add(hidden);
  root.add(hiddenBox);
  root.add(shown);
  shownPage.add(onShownPage);
  hiddenPage.add(onHiddenPage);
  stack.add(shownPage, "shown");
  stack.add(hiddenPage, "hidden");
  root.add(stack);
  // A field packed inside another field counts as a part of it, so `inner` is missing from all the
  // expected lists below.
  outer.pack_start(inner);
  root.add(outer);
  root.add(*gone);
  other.add(elsewhere);
  root.show_all();
  other.show_all();
  // Hidden only after show_all, which would show the box again.
  hiddenBox.hide();
  // A GtkStack switches only to a child that is itself visible, so this too has to follow
  // show_all.
  stack.set_visible_child("shown");
  // Destroyed while it is still a child of the root, so a search that kept a pointer to it would
  // show up in the cases below.
  gone.reset();

  struct Case {
    const char* what;
    Gtk::Widget* from;
    Reach reach;
    std::vector<EditableText*> expected;
  };
  const Case cases[] = {
      {"everything below the root", &root, Reach::all, {&hidden, &shown, &onShownPage, &onHiddenPage, &outer}},
      {"only what is shown", &root, Reach::shown, {&shown, &onShownPage, &outer}},
      {"a field as the root is its only one", &outer, Reach::all, {&outer}},
      {"a hidden subtree searched itself", &hiddenBox, Reach::all, {&hidden}},
      {"a hidden subtree shows nothing", &hiddenBox, Reach::shown, {}},
      {"a stack's hidden page", &hiddenPage, Reach::all, {&onHiddenPage}},
      {"below a leaf", &shown.editingWidget(), Reach::all, {}},
  };
  for (const Case& c : cases) {
    // The vectors are compared element by element, so the order counts as much as the set of
    // fields.
    EXPECT_EQ(findEditableTexts(*c.from, c.reach), c.expected) << c.what;
  }

  // Taken out of the tree, a field is no longer below it.
  root.remove(shown);
  EXPECT_EQ(findEditableTexts(root, Reach::shown), (std::vector<EditableText*>{&onShownPage, &outer}));
}

// A password shown by its owner shows its characters and is no longer a password to the input
// method (or to the correction host, which reads obscureText); hidden again, it is both again.
TEST_F(TextFieldTest, APasswordShownAndHiddenAgainTellsTheInputMethodEachTime) {
  TextField& field = page->passwordField;
  testing::typeInto(field.entry(), "secret");
  // Asks GTK anew at each call, so the checks see what the input method is told and not what the
  // field remembers.
  auto purposeOf = [&field] {
    GtkInputPurpose purpose;
    g_object_get(field.entry().gobj(), "input-purpose", &purpose, nullptr);
    return purpose;
  };
  ASSERT_FALSE(field.entry().get_visibility());
  field.setObscureText(false);
  EXPECT_FALSE(field.obscureText());
  EXPECT_TRUE(field.entry().get_visibility());
  EXPECT_EQ(purposeOf(), GTK_INPUT_PURPOSE_FREE_FORM);
  EXPECT_EQ(page->password.text(), "secret") << "the text stays as it was";
  field.setObscureText(true);
  EXPECT_TRUE(field.obscureText());
  EXPECT_FALSE(field.entry().get_visibility());
  EXPECT_EQ(purposeOf(), GTK_INPUT_PURPOSE_PASSWORD);
}

// Checks a field of 2 to 4 lines with no text, with three lines and with eight. The upper bounds
// leave less than one line's height for padding.
TEST_F(TextFieldTest, TheMultiLineFieldGrowsFromItsMinimumToItsMaximumOfLines) {
  const int line = page->noteField.lineHeight();
  testing::pumpFrame(window);
  // The parent of the text view is the scroller. Its height is the one that is held between the
  // limits, while the text inside may be taller and scroll.
  const int empty = page->noteField.textView().get_parent()->get_allocated_height();
  EXPECT_GE(empty, 2 * line);
  EXPECT_LT(empty, 3 * line);
  page->note.setText("1\n2\n3");
  testing::pumpFrame(window);
  const int three = page->noteField.textView().get_parent()->get_allocated_height();
  EXPECT_GE(three, 3 * line);
  // Eight lines are twice the maximum, so the height has to stop at four and stay below five.
  page->note.setText("1\n2\n3\n4\n5\n6\n7\n8");
  testing::pumpFrame(window);
  const int eight = page->noteField.textView().get_parent()->get_allocated_height();
  EXPECT_GE(eight, 4 * line);
  EXPECT_LT(eight, 5 * line);
}

TEST_F(TextFieldTest, ControllerChangesShowWithoutCallingBackAndTheClearButtonEmpties) {
  TextEditingController query("rooms");
  std::vector<std::string> changes;
  int cleared = 0;
  // The callbacks capture this test's locals by reference, so the field must not report anything
  // after they are gone.
  TextField search(query, {.key = "search",
                           .clearButton = true,
                           .onChanged = [&](const std::string& text) { changes.push_back(text); },
                           .onCleared = [&] { ++cleared; }});
  page->pack_start(search, Gtk::PACK_SHRINK);
  search.show_all();
  testing::pump();
  EXPECT_EQ(search.entry().get_text(), "rooms");
  // Offsets 1 to 3 select "ho" in "choir". The entry has to take over the selection along with the
  // text.
  query.setValue({"choir", TextSelection{1, 3}, {}});
  EXPECT_EQ(search.entry().get_text(), "choir");
  int start = 0;
  int end = 0;
  ASSERT_TRUE(search.entry().get_selection_bounds(start, end));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  EXPECT_TRUE(changes.empty()) << "only what the user does is a change of the field";
  // The clear button's key is the field's own key with "-clear" added; the error label's is formed
  // the same way with "-error".
  testing::press(window, "search-clear");
  EXPECT_EQ(query.text(), "");
  // Exactly one report, of the empty text: pressing the button counts as the user's change, unlike
  // the setValue above.
  EXPECT_EQ(changes, std::vector<std::string>{""});
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(testing::maybeFind(window, "search-clear"), nullptr) << "nothing left to clear";
  search.setErrorText("Type a room's name.");
  EXPECT_EQ(testing::find<Gtk::Label>(window, "search-error").get_text(), "Type a room's name.");
  // An empty error text means no error, and the label can then no longer be found.
  search.setErrorText("");
  EXPECT_EQ(testing::maybeFind(window, "search-error"), nullptr);
  // The page outlives this test's body, so the local field is taken off it before it goes out of
  // scope.
  page->remove(search);
}

TEST_F(TextFieldTest, ATapOutsideRemovesTheFocusOfAFieldThatAsksForIt) {
  TextField search({.key = "search", .unfocusOnTapOutside = true});
  // A GtkLabel has no input window of its own, so the event box around it is what receives the
  // tap.
  Gtk::EventBox elsewhere;
  Gtk::Label filler("elsewhere");
  elsewhere.add(filler);
  elsewhere.set_size_request(-1, 60);
  setKey(elsewhere, "elsewhere");
  page->pack_start(search, Gtk::PACK_SHRINK);
  page->pack_start(elsewhere, Gtk::PACK_SHRINK);
  page->show_all();
  testing::pumpFrame(window);
  search.requestFocus();
  testing::pump();
  testing::tap(search.entry());
  EXPECT_EQ(focus().focusedField(), &search) << "a tap on the field keeps its focus";
  testing::tap(elsewhere);
  // Looked at once right after the tap and once after a pump, because a focus that is given back
  // would return in a later turn.
  EXPECT_EQ(focus().primaryFocus(), nullptr);
  testing::pump();
  EXPECT_EQ(focus().primaryFocus(), nullptr) << "a focus removed on purpose is not given back";
  // A field without the setting keeps its focus.
  page->nameField.requestFocus();
  testing::pump();
  testing::tap(elsewhere);
  EXPECT_EQ(focus().focusedField(), &page->nameField);
  page->remove(search);
  page->remove(elsewhere);
}

TEST_F(TextFieldTest, AFieldWithALimitCountsItsCharactersUnderTheHelpLine) {
  TextField code({.key = "code", .label = "Area code", .helperText = "Three digits.", .maxLength = 4});
  page->pack_start(code, Gtk::PACK_SHRINK);
  page->show_all();
  testing::pumpFrame(window);
  // Looks the label up at each call instead of holding a reference, so it does not matter whether
  // the field replaces the label.
  auto counter = [&] { return testing::find<Gtk::Label>(window, "code-counter").get_text(); };
  EXPECT_EQ(counter(), "0/4");
  EXPECT_EQ(testing::find<Gtk::Label>(window, "code-helper").get_text(), "Three digits.");
  testing::typeInto(code.entry(), "631");
  EXPECT_EQ(counter(), "3/4");
  // With "631" in place the 5 is the fourth character and fits, and the 7 is dropped.
  testing::typeInto(code.entry(), "57");
  EXPECT_EQ(code.controller().text(), "6315") << "the limit holds";
  EXPECT_EQ(counter(), "4/4");
  // Three characters but five bytes in UTF-8, so a counter of bytes would show 5/4.
  code.controller().setText("\u00E9t\u00E9");
  testing::pump();
  EXPECT_EQ(counter(), "3/4") << "a change from the controller is counted too, in characters";

  // The error takes the help line's place; the counter stays.
  code.setErrorText("Enter three digits.");
  EXPECT_FALSE(testing::maybeFind(window, "code-helper"));
  EXPECT_TRUE(testing::maybeFind(window, "code-error"));
  EXPECT_TRUE(testing::maybeFind(window, "code-counter"));
  code.setErrorText("");
  code.setHelperText("");
  code.setCounterShown(false);
  EXPECT_FALSE(testing::maybeFind(window, "code-helper"));
  EXPECT_FALSE(testing::maybeFind(window, "code-counter"));
  page->remove(code);
}

// Keys typed into fields that ask for capitals, curly quotes and dashes, one field of each
// kind; the on-screen keyboard is asked to shift for sentences, and while it is open the
// letters its user typed stay as they came.
TEST_F(TextFieldTest, TypedSentencesStartWithACapitalAndQuotesAndDashesTurnTypographic) {
  // One set of options serves both kinds of field, so the cases differ only in the text, the kind
  // of field and the keyboard.
  const TextFieldOptions assisted{.key = "assisted",
                                  .textCapitalization = TextCapitalization::sentences,
                                  .smartQuotes = true,
                                  .smartDashes = true};
  struct Case {
    const char* name;
    bool multiline;
    bool keyboardOpen;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"one line", false, false, "he said \"it's--fine.\" so we go", "He said \u201Cit\u2019s\u2014fine.\u201D So we go"},
      {"several lines", true, false, "dear friend,\nthank you. see you", "Dear friend,\nThank you. See you"},
      {"keyboard open", false, true, "lower case. 'quoted'", "lower case. \u2018quoted\u2019"},
  };
  // In the first case the sentence ends at the full stop inside the quotes, so the "so" behind the
  // closing quote gets its capital. In the second, a new line starts with a capital even after a
  // comma. In the third the letters stay as typed, but the quotes still turn.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 260 in the last place is the bottom inset that an open keyboard takes up; with 0 there
    // the field regards the keyboard as closed.
    MediaQuery media({360, 720, {}, {0, 0, 0, c.keyboardOpen ? 260.0 : 0.0}});
    Gtk::Box holder;
    // Attached to the holder, so the media values hold for the field of this case and not for the
    // rest of the page.
    ScopeAttachment mediaScope = media.attachTo(holder);
    std::unique_ptr<EditableText> field;
    if (c.multiline) {
      field = std::make_unique<MultilineTextField>(assisted);
    } else {
      field = std::make_unique<TextField>(assisted);
    }
    holder.pack_start(*field, Gtk::PACK_SHRINK);
    page->pack_start(holder, Gtk::PACK_SHRINK);
    page->show_all();
    testing::pumpFrame(window);
    field->requestFocus();
    testing::pump();
    testing::typeInto(*field, c.typed);
    EXPECT_EQ(field->controller().text(), c.expected);
    // Selections count in UTF-16 units while the expected text is UTF-8. A curly quote is three
    // bytes but one unit, so the byte length would put the caret too far.
    const int end = platform::utf16Length(c.expected);
    EXPECT_EQ(field->controller().selection(), TextSelection::collapsed(end)) << "the caret after the last key";
    GtkInputHints hints;
    g_object_get(field->editingWidget().gobj(), "input-hints", &hints, nullptr);
    EXPECT_TRUE(hints & GTK_INPUT_HINT_UPPERCASE_SENTENCES) << "the on-screen keyboard shifts for sentences";
    page->remove(holder);
  }

  // A field that does not ask takes every key as it comes.
  page->nameField.requestFocus();
  testing::pump();
  testing::typeInto(page->nameField, "a \"b\"");
  EXPECT_EQ(page->name.text(), "a \"b\"");
  GtkInputHints hints;
  g_object_get(page->nameField.entry().gobj(), "input-hints", &hints, nullptr);
  EXPECT_FALSE(hints & GTK_INPUT_HINT_UPPERCASE_SENTENCES);
}

// Under a theme, a multi-line field wears the theme's field decoration as an entry does: its
// fill, its rounded outline, the focused outline while it has the focus and the error outline
// while it shows an error, drawn around its text.
TEST_F(TextFieldTest, AMultiLineFieldWearsTheThemesFillAndOutlinesByItsState) {
  // Fill and outlines all have different colours, so a single pixel tells which of them was drawn.
  ThemeData theme;
  theme.inputDecoration.fillColor = 0xFFEEEEDD;
  theme.inputDecoration.border = {.radius = 12, .side = BorderSide{0xFFAA2222, 2}};
  theme.inputDecoration.focusedBorder = {.radius = 12, .side = BorderSide{0xFF2222AA, 2}};
  theme.inputDecoration.errorBorder = ShapeBorder{.radius = 12, .side = BorderSide{0xFF22AA22, 2}};
  ThemeHost host;
  host.setTheme(theme);
  Gtk::Box themed(Gtk::ORIENTATION_VERTICAL);
  // The theme applies below this box only; the form's own fields around it keep theirs.
  ScopeAttachment scope = host.attachTo(themed);
  MultilineTextField story({.key = "story", .minLines = 3, .maxLines = 3});
  themed.pack_start(story, Gtk::PACK_SHRINK);
  page->pack_start(themed, Gtk::PACK_SHRINK);
  page->show_all();
  testing::pumpFrame(window);
  // The frame around the scroller of the text.
  Gtk::Widget& frame = *story.textView().get_parent()->get_parent();
  // Takes a point relative to the frame and reads it from the drawing of the whole window, so the
  // result is what the user sees there, with whatever lies behind the frame.
  auto pixel = [&](int x, int y) {
    int inWindowX = 0, inWindowY = 0;
    frame.translate_coordinates(window.window(), x, y, inWindowX, inWindowY);
    return testing::drawnPixel(window.window(), inWindowX, inWindowY);
  };
  // Halfway down, the left and right edges are straight, clear of the corners' radius of 12.
  // Columns 0 and `right` then lie within the 2-pixel outline.
  const int middle = frame.get_allocated_height() / 2;
  const int right = frame.get_allocated_width() - 1;
  EXPECT_EQ(pixel(0, middle), 0xFFAA2222u) << "the outline";
  EXPECT_EQ(pixel(right, middle), 0xFFAA2222u);
  EXPECT_EQ(pixel(right / 2, middle), 0xFFEEEEDDu) << "the fill, through the text view";
  // The arc's centre is at (12, 12), about 15 pixels from this point and so further than the
  // radius of 12: the point is outside the shape.
  EXPECT_NE(pixel(1, 1), 0xFFEEEEDDu) << "a rounded corner";
  testing::tap(story.textView());
  ASSERT_TRUE(story.hasFocus());
  EXPECT_EQ(pixel(0, middle), 0xFF2222AAu) << "the focused outline";
  page->nameField.requestFocus();
  testing::pump();
  EXPECT_EQ(pixel(0, middle), 0xFFAA2222u) << "at rest again";
  story.setErrorText("Too short.");
  EXPECT_EQ(pixel(0, middle), 0xFF22AA22u) << "the error outline";
  page->remove(themed);
}

TEST_F(TextFieldTest, TheHintStartsWhereTheTextDoesAfterAnIcon) {
  TextField search({.key = "search", .hint = "Search in Candles"});
  search.entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  page->pack_start(search, Gtk::PACK_SHRINK);
  page->show_all();
  testing::pumpFrame(window);
  Gdk::Rectangle icon = search.entry().get_icon_area(Gtk::ENTRY_ICON_PRIMARY);
  auto& hint = testing::find<Gtk::Label>(window, "search-hint");
  int hintX = 0;
  int hintY = 0;
  // The hint may move only some turns after the icon is set. The lambda writes to the outer
  // variables, so the position that ended the wait is the one compared below.
  ASSERT_TRUE(testing::pumpUntil(
      [&] {
        hint.translate_coordinates(search.entry(), 0, 0, hintX, hintY);
        return hintX >= icon.get_x() + icon.get_width();
      },
      "the hint after the icon"));
  GdkRectangle text{};
  gtk_entry_get_text_area(search.entry().gobj(), &text);
  EXPECT_EQ(hintX, text.x) << "where typed text would start";
  page->remove(search);

  // A multi-line field whose style pads its text (as the theme's field rules do).
  MultilineTextField note({.key = "padded", .hint = "A few words", .minLines = 2, .maxLines = 3});
  setOwnLook(note.textView(), "padding: 14px 22px;");
  page->pack_start(note, Gtk::PACK_SHRINK);
  page->show_all();
  testing::pumpFrame(window);
  auto& noteHint = testing::find<Gtk::Label>(window, "padded-hint");
  const Gdk::Point origin = note.textLayoutOrigin();
  int textX = 0, textY = 0;
  // The text's origin is given relative to the text view, and the hint is measured relative to the
  // field, so both are brought into the field's coordinates.
  note.textView().translate_coordinates(note, origin.get_x(), origin.get_y(), textX, textY);
  ASSERT_TRUE(testing::pumpUntil(
      [&] {
        noteHint.translate_coordinates(note, 0, 0, hintX, hintY);
        return hintX == textX && hintY == textY;
      },
      "the hint where the text starts"))
      << hintX << "," << hintY << " against " << textX << "," << textY;
  EXPECT_GE(textX, 22);
  // The padding of 14 above and below adds 28 to the height of the two minimum lines.
  EXPECT_GE(note.textView().get_parent()->get_allocated_height(), 2 * note.lineHeight() + 28)
      << "two lines and the padding";
  page->remove(note);
}

// A screen reader names a field as the page labels it, and a glyph in it offers no action.
TEST_F(TextFieldTest, AReaderNamesTheFieldByItsLabelOrHintAndItsIconTakesNoPress) {
  // Has both a label and a hint, so this one shows that the label wins. The next has only a hint,
  // which then serves as the name.
  TextField labelled({.key = "name", .label = "Name", .hint = "Your full name"});
  TextField hinted({.key = "search", .hint = "Find a book"});
  MultilineTextField about({.key = "about", .label = "About you"});
  hinted.entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_SECONDARY);
  for (Gtk::Widget* field : std::initializer_list<Gtk::Widget*>{&labelled, &hinted, &about}) {
    page->pack_start(*field, Gtk::PACK_SHRINK);
  }
  page->show_all();
  testing::pumpFrame(window);
  auto nameOf = [](Gtk::Widget& widget) {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget.gobj()));
    // ATK may return null for a widget without a name, and a std::string must not be built from
    // null.
    return std::string(name ? name : "");
  };
  EXPECT_EQ(nameOf(labelled.entry()), "Name");
  EXPECT_EQ(nameOf(hinted.entry()), "Find a book");
  EXPECT_EQ(nameOf(testing::find(window, "about-input")), "About you");
  EXPECT_FALSE(hinted.entry().get_icon_activatable(Gtk::ENTRY_ICON_SECONDARY));
  // The entry's accessible object has its icons as children, and the secondary icon is the only
  // one set, so it is child 0. The call returns a reference of our own, which the unref below
  // gives back.
  AtkObject* icon = atk_object_ref_accessible_child(gtk_widget_get_accessible(GTK_WIDGET(hinted.entry().gobj())), 0);
  ASSERT_TRUE(icon && ATK_IS_ACTION(icon));
  EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(icon)), 0);
  g_object_unref(icon);
  for (Gtk::Widget* field : std::initializer_list<Gtk::Widget*>{&labelled, &hinted, &about}) page->remove(*field);
}

}  // namespace
}  // namespace diro::ui
