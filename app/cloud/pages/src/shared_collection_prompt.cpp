#include "shared_collection_prompt.h"

#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/dialog.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>

#include <memory>

namespace diro::cloud::pages {
namespace {

class CollectionNameForm : public Gtk::Box {
 public:
  explicit CollectionNameForm(std::string initialName) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    controller_.setText(initialName);
    pack_start(field_, Gtk::PACK_SHRINK);
    show_all_children();
  }

  // Closes with the trimmed name; a blank one is not a name.
  void submit() {
    const std::string name(platform::diroTrimSpaceAndMark(controller_.text()));
    if (name.empty()) return;
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(name);
  }

 private:
  platform::TextEditingController controller_;
  ui::TextField field_{controller_,
                       {.key = "shared-collection-name",
                        .label = "Company or group name",
                        .hint = "Company or group name",
                        .textInputAction = ui::TextInputAction::done,
                        .onSubmitted = [this](const std::string&) { submit(); },
                        .autofocus = true,
                        .unfocusOnTapOutside = true}};
};

}  // namespace

platform::Task<std::optional<std::string>> askDiroSharedCollectionName(const Gtk::Widget& context,
                                                                       std::string initialName) {
  auto form = std::make_unique<CollectionNameForm>(std::move(initialName));
  CollectionNameForm* shown = form.get();
  ui::AlertDialog dialog;
  dialog.title = "Collection name";
  dialog.content = std::move(form);
  dialog.actions.push_back({.label = "Cancel", .key = "shared-collection-cancel"});
  dialog.actions.push_back({.label = "Save",
                            .key = "shared-collection-save",
                            .filled = true,
                            .onPressed = [shown](Gtk::Button&) { shown->submit(); }});
  ui::RouteResult closed = ui::showAlertDialog(context, std::move(dialog), {.key = "shared-collection-dialog"});
  std::optional<std::string> name = co_await closed.as<std::string>();
  co_return name;
}

}  // namespace diro::cloud::pages
