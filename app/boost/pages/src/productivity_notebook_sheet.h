#pragma once

// The notebook sheet: the notes that one tool saved in the productivity notebook, newest first,
// each a row that opens to its whole text (selectable, so it can be copied) and deletes at one
// press. The sheet is a modal bottom sheet 72% of the screen high on the surface colour; it loads
// the tool's notes each time its content is built (opened, after a deletion, in a new look),
// showing the loading emblem meanwhile. A notebook that cannot be read shows one sentence and is
// left as it is; reopening the sheet tries again.

#include <diro/boost/pages/native_look.h>
#include <diro/boost/productivity_notebook.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/list_model.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <optional>
#include <string>

namespace diro::ui {
class ListView;
}

namespace diro::boost {

inline constexpr const char* kNotebookUnreadable = "This notebook could not be opened. Existing notes were not changed.";
inline constexpr const char* kNotebookEmpty = "No saved notes yet.";

// "5/6/2024": the month, day and year of the time's UTC date, without leading zeros.
std::string notebookDate(platform::UtcTime time);

// Opens the sheet of `toolId`'s notes over the page of `context`; the result completes when the
// sheet closes. Without a store (the notebook could not be opened) the sheet says so.
ui::RouteResult showProductivityNotebook(const Gtk::Widget& context,
                                         std::optional<DiroProductivityNotebookStore> store, std::string heading,
                                         std::string toolId);

class ProductivityNotebookSheet : public Gtk::Box {
 public:
  ProductivityNotebookSheet(std::optional<DiroProductivityNotebookStore> store, std::string heading,
                            std::string toolId);
  ~ProductivityNotebookSheet() override;

 private:
  void build(const NativeLook& look);
  void reload();
  platform::Task<void> load();
  platform::Task<void> deleteNote(std::string id);
  std::unique_ptr<Gtk::Widget> noteRow(const DiroProductivityNote& note);
  std::unique_ptr<Gtk::Widget> heading() const;

  std::optional<DiroProductivityNotebookStore> store_;
  std::string heading_;
  std::string toolId_;
  ui::VectorListModel<DiroProductivityNote> notes_{
      [](const DiroProductivityNote& note) { return "productivity-note-" + note.id; }};
  NativeThemed themed_;
  Gtk::Stack* states_ = nullptr;
  ui::ListView* list_ = nullptr;
  platform::Lifetime lifetime_;
};

}  // namespace diro::boost
