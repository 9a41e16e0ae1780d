/*
 * Builds a modal editor for one profile record and turns the edited text back into a row.
 * recordLabels fixes the keys and their order, and editRecord makes one text controller per key in
 * that order. RecordForm binds a field to each controller, and after the dialog closes editRecord
 * reads the controllers, not the widgets. Labels, controllers and row values are matched by index
 * alone, so all three must keep the same order.
 */
#include "record_editor.h"

#include <diro/ui/column_parts.h>
#include <diro/jobs/pages/application_parts.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/dialog.h>

#include <memory>

namespace diro::jobs::detail {
namespace {

using Controllers = std::vector<std::unique_ptr<platform::TextEditingController>>;

const char* titleOf(const std::string& kind) {
  if (kind == "work") return "Work experience";
  if (kind == "education") return "Education";
  if (kind == "references") return "Reference";
  return "Reusable answer";
}

// A null result means the kind has no note, and the form then adds no label for it.
const char* noteOf(const std::string& kind) {
  if (kind == "references") return "Add a reference only with their permission.";
  if (kind == "answers") return "Answers are offered for review. Legal, demographic, consent and signature questions stay with you.";
  return nullptr;
}

// The dialog's content; it shares the editors' controllers with the waiting caller, so they
// outlive the fields whichever goes first.
class RecordForm : public Gtk::Box {
 public:
  RecordForm(const std::string& kind, const DiroApplicationProfile::Row& values, std::shared_ptr<Controllers> controllers)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), controllers_(std::move(controllers)) {
    if (const char* note = noteOf(kind)) pack_start(ui::wrappingLabel(note), Gtk::PACK_SHRINK);
    std::size_t index = 0;
    for (const auto& [key, label] : recordLabels(kind)) {
      const bool longText = key == "description" || key == "answer";
      auto field = std::make_unique<ui::MultilineTextField>(diroApplicationEditorOptions("application-record-" + key, label, longText));
      // Unchecked index: the caller must have created a controller for every label of this kind
      // before building the form.
      auto& controller = *(*controllers_)[index];
      // Values are taken by position and their keys are not compared. A row with one value for a
      // two-key kind fills the first field and leaves the second as created.
      if (index < values.size()) controller.setText(values[index].second);
      field->setController(controller);
      pack_start(*field, Gtk::PACK_SHRINK);
      fields_.push_back(std::move(field));
      ++index;
    }
    show_all_children();
  }

 private:
  std::shared_ptr<Controllers> controllers_;
  // Declared after controllers_ so that it is destroyed first, while the controllers its fields
  // point to still exist.
  std::vector<std::unique_ptr<ui::MultilineTextField>> fields_;
};

}  // namespace

// "answers" has fixed keys here; other kinds come from the shared label table. An unknown kind
// gives an empty list, hence a form without fields.
std::vector<std::pair<std::string, std::string>> recordLabels(const std::string& kind) {
  if (kind == "answers") return {{"question", "Exact application question"}, {"answer", "Your answer"}};
  std::vector<std::pair<std::string, std::string>> labels;
  for (const auto& [name, keys] : diroApplicationRecordLabels()) {
    if (name != kind) continue;
    for (const auto& key : keys) labels.emplace_back(key.key, key.label);
  }
  return labels;
}

platform::Task<std::optional<DiroApplicationProfile::Row>> editRecord(Gtk::Widget& context, std::string kind,
                                                                      DiroApplicationProfile::Row values) {
  const auto labels = recordLabels(kind);
  auto controllers = std::make_shared<Controllers>();
  for (std::size_t i = 0; i < labels.size(); ++i) controllers->push_back(std::make_unique<platform::TextEditingController>());
  ui::AlertDialog alert;
  alert.title = titleOf(kind);
  alert.content = std::make_unique<RecordForm>(kind, values, controllers);
  alert.scrollable = true;
  alert.actions = {{.label = "Cancel", .value = false, .key = "application-record-cancel"},
                   {.label = "Keep record", .value = true, .key = "application-record-keep", .filled = true}};
  ui::RouteResult shown = ui::showAlertDialog(context, std::move(alert), {.key = "application-record-dialog"});
  std::optional<bool> kept = co_await shown.as<bool>();
  // A dismissed dialog yields no value and counts as a cancel.
  if (!kept.value_or(false)) co_return std::nullopt;
  DiroApplicationProfile::Row row;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Emptied fields stay in the row as empty strings, so a kept row has one entry per label.
    row.emplace_back(labels[i].first, platform::diroTrimmedText((*controllers)[i]->text()));
  }
  co_return row;
}

}  // namespace diro::jobs::detail
