#pragma once

// The kit's writing fields: TextField (one line, over a Gtk::Entry) and MultilineTextField
// (over a Gtk::TextView that grows from minLines to maxLines and then scrolls). Both are
// EditableTexts bound to a platform::TextEditingController: what the user types, deletes,
// selects or composes with an input method reaches the controller as it happens, and what
// the controller is given shows in the field.
//
//   platform::TextEditingController name;
//   TextField nameField(name, {.key = "profile-name", .label = "Name", .hint = "Your name",
//                              .textInputAction = TextInputAction::next, .autofocus = true});
//   MultilineTextField about(aboutText, {.key = "profile-about", .label = "About you",
//                                        .minLines = 2, .maxLines = 5});
//
// A field without a controller makes its own.

#include <diro/ui/decorated_box.h>
#include <diro/ui/editable_text.h>

#include <gtkmm/entry.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

namespace diro::ui {

// The hint of both is a label of the field's own (key "<key>-hint", style class
// "diro-field-hint") over the empty field, not GTK's placeholder (whose colour GTK 3 takes from
// one named colour for the whole screen), so it takes the colour of the theme in scope.
class TextField : public EditableText {
 public:
  explicit TextField(TextFieldOptions options = {});
  TextField(platform::TextEditingController& controller, TextFieldOptions options = {});
  ~TextField() override;

  Gtk::Entry& entry() { return entry_; }
  Gtk::Widget& editingWidget() override { return entry_; }
  std::vector<Gdk::Rectangle> selectionBoxes(platform::TextRange range) override;
  Glib::RefPtr<Pango::Layout> textLayout() override;
  Gdk::Point textLayoutOrigin() override;

 protected:
  platform::TextEditingValue readWidget() const override;
  void writeWidget(const platform::TextEditingValue& value) override;
  void applyReadOnly(bool readOnly) override;
  void applyObscureText(bool obscure) override;
  void valueShown() override;
  void applyTextOpacity(const std::vector<TextOpacityRun>& runs) override;

 private:
  TextField(platform::TextEditingController* controller, TextFieldOptions options);
  // The hint starts where the entry's text does.
  void placeHint();

  Gtk::Overlay overlay_;
  Gtk::Entry entry_;
  Gtk::Label hint_;
};

class MultilineTextField : public EditableText {
 public:
  explicit MultilineTextField(TextFieldOptions options = {});
  MultilineTextField(platform::TextEditingController& controller, TextFieldOptions options = {});
  ~MultilineTextField() override;

  Gtk::TextView& textView() { return view_; }
  Gtk::Widget& editingWidget() override { return view_; }
  std::vector<Gdk::Rectangle> selectionBoxes(platform::TextRange range) override;
  Glib::RefPtr<Pango::Layout> textLayout() override;
  Gdk::Point textLayoutOrigin() override;

 protected:
  platform::TextEditingValue readWidget() const override;
  void writeWidget(const platform::TextEditingValue& value) override;
  void applyReadOnly(bool readOnly) override;
  void valueShown() override;
  void stateChanged() override { dressFrame(); }
  void applyTextOpacity(const std::vector<TextOpacityRun>& runs) override;

 private:
  MultilineTextField(platform::TextEditingController* controller, TextFieldOptions options);
  // The view's outline and padding on each side, as its style gives them.
  Gtk::Border viewFrame();
  // The fill and outline around the text, from the theme's field decoration and the field's
  // focus and error.
  void dressFrame();
  // The view's margins around its text, on each side.
  void setTextMargins(int horizontal, int vertical);
  void fitLines();
  // The hint starts where the view's text does (the overlay's placement of its children).
  bool placeHint(Gtk::Widget* child, Gdk::Rectangle& place);

  Gtk::Overlay overlay_;
  DecoratedBox frame_{BoxDecoration{}};
  Gtk::ScrolledWindow scroller_;
  Gtk::TextView view_;
  Gtk::Label hint_;
  platform::Subscription frameAnchoring_;
};

}  // namespace diro::ui
