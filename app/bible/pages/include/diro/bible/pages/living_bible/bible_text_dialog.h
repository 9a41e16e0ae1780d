#pragma once

// BibleTextDialog: the one text-entry dialog of the Raruro Zovid, for a verse's personal note
// and for the traveller's name. A title, one writing field (one line, or a box of several
// lines) with a character counter against its length limit, and "Cancel" beside the action.
// The action asks the validator, if there is one: a sentence keeps the dialog open with the
// sentence under the field; otherwise the dialog closes with the text exactly as typed.
//
//   std::optional<std::string> name = co_await showBibleTextDialog(*this, {
//       .title = "What is your name?", .action = "Walk with Kaelo", .fieldKey = "living-bible-name",
//       .maxLines = 1, .maxLength = 80, .validator = travellerNameProblem}).as<std::string>();

#include <diro/platform/text_editing.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::ui {
class EditableText;
}

namespace diro::bible {

struct BibleTextDialogOptions {
  std::string title;
  std::string action;
  std::string initialText;
  std::string hint;
  std::string fieldKey;
  int maxLines = 1;
  int maxLength = 80;
  // The sentence that refuses a text, or nothing for a text that may be returned.
  std::function<std::optional<std::string>(const std::string&)> validator;
};

// The dialog's content; it closes the dialog route it is shown in.
class BibleTextDialog : public Gtk::Box {
 public:
  explicit BibleTextDialog(BibleTextDialogOptions options);
  ~BibleTextDialog() override;

  ui::EditableText& field() { return *field_; }
  // Checks the text and closes the dialog with it, or shows the validator's sentence.
  void submit();

 private:
  BibleTextDialogOptions options_;
  platform::TextEditingController text_;
  std::unique_ptr<ui::EditableText> field_;
};

// Shows the dialog over the page of `context`; completes with the text (a std::string) or
// with nothing when it was cancelled or dismissed.
ui::RouteResult showBibleTextDialog(const Gtk::Widget& context, BibleTextDialogOptions options);

}  // namespace diro::bible
