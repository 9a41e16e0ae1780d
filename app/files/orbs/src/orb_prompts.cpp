/*
 * Asks the user for a folder name, a yes or no, or a drop action, each in a dialog the caller
 * awaits as a coroutine. Each prompt fills an alert dialog, shows it over the given widget and
 * reads the typed value its route closed with. The name prompt differs: its form checks the text
 * itself and closes the route, so a name that is not allowed never becomes a result. The other two
 * take their answer from the values given to the actions or rows.
 */
#include <diro/files/orbs/orb_prompts.h>

#include "orb_choice_row.h"

#include <diro/files/orb_directory.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>

namespace diro::files::orbs {
namespace {

// The New Folder dialog's content: the name field, with the error following the typing from
// the first keystroke on, and the Create button enabled only for an allowed name.
class FolderNameForm : public Gtk::Box {
 public:
  // The Create button belongs to the dialog and not to this form, so it can be looked up by key
  // just when the form sits in a window. The refresh that follows sets the button for the initial
  // text, before anything is typed.
  FolderNameForm() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    pack_start(field_, Gtk::PACK_SHRINK);
    show_all_children();
    anchoring_ = ui::onAnchored(*this, [this](Gtk::Window& window) {
      create_ = dynamic_cast<Gtk::Button*>(ui::findByKey(window, "orbs-create-folder"));
      refresh();
    });
  }

  // Reached both from the keyboard's done action and from the Create button. It checks the text
  // afresh instead of relying on the button's state, because the done action does not go through
  // the button.
  void submit() {
    const std::string name = controller_.text();
    if (!diroOrbFolderNameError(name)) {
      // The name becomes the result of the dialog's route, which askOrbFolderName() is awaiting.
      // Without a route around the form nothing happens.
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(name);
      return;
    }
    showError_ = true;
    refresh();
  }

 private:
  // The button follows the name from the start, but the message waits for showError_: a freshly
  // opened dialog can have Create disabled with no error text under the field.
  void refresh() {
    const std::optional<std::string> error = diroOrbFolderNameError(controller_.text());
    field_.setErrorText(showError_ && error ? *error : std::string());
    if (create_) create_->set_sensitive(!error);
  }

  // Declared before field_, which is built on it: members are initialised in this order and
  // destroyed in the reverse one, so the field never outlives its controller.
  platform::TextEditingController controller_;
  bool showError_ = false;
  // Borrowed from the dialog, and null until the form is anchored or if the key finds no button;
  // refresh() then updates the field alone.
  Gtk::Button* create_ = nullptr;
  ui::TextField field_{controller_,
                       {.key = "orbs-folder-name",
                        .label = "Folder name",
                        .textInputAction = ui::TextInputAction::done,
                        .onChanged =
                            [this](const std::string&) {
                              showError_ = true;
                              refresh();
                            },
                        .onSubmitted = [this](const std::string&) { submit(); },
                        .autofocus = true,
                        .unfocusOnTapOutside = true}};
  platform::Subscription anchoring_;
};

}  // namespace

platform::Task<std::optional<std::string>> askOrbFolderName(const Gtk::Widget& context) {
  auto form = std::make_unique<FolderNameForm>();
  // Kept because the form itself moves into the dialog below, while the Create action still has to
  // call it. The pointer is good as long as the dialog holds its content.
  FolderNameForm* shown = form.get();
  ui::AlertDialog dialog;
  dialog.title = "New Folder";
  dialog.content = std::move(form);
  dialog.scrollable = true;
  dialog.actions.push_back({.label = "Cancel"});
  // This action carries a callback and no value: the name comes out through submit(), and a
  // refused one leaves its error in the form.
  dialog.actions.push_back(
      {.label = "Create", .key = "orbs-create-folder", .filled = true, .onPressed = [shown](Gtk::Button&) {
         shown->submit();
       }});
  ui::DialogOptions options{.key = "orbs-new-folder-dialog"};
  ui::RouteResult closed = ui::showAlertDialog(context, std::move(dialog), options);
  std::optional<std::string> name = co_await closed.as<std::string>();
  co_return name;
}

platform::Task<bool> confirmOrbAction(const Gtk::Widget& context, DiroOrbConfirmation question) {
  ui::AlertDialog dialog;
  dialog.title = question.title;
  dialog.message = question.message;
  dialog.scrollable = true;
  dialog.actions.push_back({.label = "Cancel", .value = false});
  dialog.actions.push_back(
      {.label = question.confirmLabel, .value = true, .key = "orbs-confirm-operation", .filled = true});
  ui::DialogOptions options{.key = "orbs-confirm-dialog"};
  ui::RouteResult closed = ui::showAlertDialog(context, std::move(dialog), options);
  std::optional<bool> confirmed = co_await closed.as<bool>();
  // A dialog closed without an answer counts as a refusal, so the caller goes on just after an
  // explicit yes.
  co_return confirmed.value_or(false);
}

platform::Task<std::optional<DiroOrbDropAction>> chooseOrbDropAction(const Gtk::Widget& context,
                                                                     std::string sourceName, std::string targetName) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content->pack_start(ui::wrappingLabel(sourceName + " \u2192 " + targetName, "diro-body-large"), Gtk::PACK_SHRINK);
  content->pack_start(ui::verticalGap(12), Gtk::PACK_SHRINK);
  // Both rows are given the action they stand for, and the route's result is read below as that
  // same type. The keys follow the action, not the wording.
  content->pack_start(orbChoiceRow("insert-object-symbolic", "Merge", "Combine contents into one larger orb.",
                                   "orbs-drop-merge", DiroOrbDropAction::merge),
                      Gtk::PACK_SHRINK);
  content->pack_start(orbChoiceRow("go-jump-symbolic", "Initiate", "Keep this folder intact inside the other orb.",
                                   "orbs-drop-initiate", DiroOrbDropAction::initiate),
                      Gtk::PACK_SHRINK);
  content->show_all();
  ui::AlertDialog dialog;
  dialog.title = "Organize Dara";
  dialog.content = std::move(content);
  dialog.scrollable = true;
  dialog.actions.push_back({.label = "Cancel"});
  ui::DialogOptions options{.key = "orbs-drop-dialog"};
  ui::RouteResult closed = ui::showAlertDialog(context, std::move(dialog), options);
  // Cancel carries no value, so the caller has to handle an empty choice; merge() on the shelf
  // stops there.
  std::optional<DiroOrbDropAction> chosen = co_await closed.as<DiroOrbDropAction>();
  co_return chosen;
}

}  // namespace diro::files::orbs
