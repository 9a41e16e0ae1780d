/*
 * Shows a dialog in which the user walks local folders and picks one file. Control runs in a loop:
 * a press on a folder or on "Parent folder" asks the folder reader for a listing, the reader calls
 * back, and the whole content of the box is built anew from the reader's state. A press on a file
 * leaves the loop by closing the route with its path, which the awaiting coroutine at the end
 * returns. The back stack is the one piece of navigation state kept here; the current path and
 * entries belong to the reader.
 */
#include "shared_file_picker.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/files/folder_reader.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

namespace diro::cloud::pages {
namespace {

// The dialog's content. It has no widgets of its own between rebuilds: what it shows follows from
// the back stack and the reader's state at the moment of the rebuild.
class SharedFilePicker : public Gtk::Box {
 public:
  SharedFilePicker(std::string start, files::DiroDirectoryLoader loadDirectory)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        rows_([](const files::DiroDirectoryEntry& entry) { return "shared-picker-entry-" + entry.path; }),
        folder_(std::move(loadDirectory), [this] { rebuild(); }, "Listing a folder to send from") {
    ui::setKey(*this, "shared-file-picker");
    set_size_request(-1, 320);
    show_all_children();
    // The first listing starts last, when the key and the size are set, because the reader's
    // callback runs rebuild() on this box.
    folder_.list(std::move(start));
  }

 private:
  using Listing = files::DiroFolderReader::State;

  // Replaces all children with those for the current state: the parent button if there is a way
  // back, the path, then one of loader, retry button, empty note or list. It runs on the reader's
  // change callback, so nothing here may start a listing directly; that is left to the click
  // handlers.
  void rebuild() {
    // Folders and files only.
    std::vector<files::DiroDirectoryEntry> entries;
    for (const files::DiroDirectoryEntry& entry : folder_.listing().entries) {
      if (entry.kind == files::DiroEntryKind::directory || entry.kind == files::DiroEntryKind::file) {
        entries.push_back(entry);
      }
    }
    const Listing listing = folder_.state();
    // The old listing goes at the next turn: a press on its parent folder or retry is what rebuilds.
    for (Gtk::Widget* child : get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
    // An empty stack means the start folder is shown, so no button is offered there and the
    // handler below can rely on back() having an element.
    if (!backStack_.empty()) {
      auto* back = Gtk::make_managed<Gtk::Button>("Parent folder");
      back->set_image_from_icon_name("go-previous-symbolic", Gtk::ICON_SIZE_BUTTON);
      back->set_always_show_image(true);
      back->set_relief(Gtk::RELIEF_NONE);
      back->set_halign(Gtk::ALIGN_START);
      ui::setKey(*back, "shared-picker-parent");
      back->signal_clicked().connect([this] {
        // The path is taken out before the pop, and the pop comes before the listing, so a rebuild
        // sees the shortened stack. With a stack of /a and /a/b, a press lists /a/b and leaves /a.
        std::string parent = backStack_.back();
        backStack_.pop_back();
        folder_.list(std::move(parent));
      });
      pack_start(*back, Gtk::PACK_SHRINK);
    }
    auto* where = Gtk::make_managed<Gtk::Label>(folder_.path());
    where->set_xalign(0);
    where->set_line_wrap(true);
    where->set_line_wrap_mode(Pango::WRAP_CHAR);
    where->set_lines(2);
    where->set_ellipsize(Pango::ELLIPSIZE_END);
    where->get_style_context()->add_class("diro-body-small");
    pack_start(*where, Gtk::PACK_SHRINK);
    // While a listing is pending or has failed, the model must not go on holding the rows of the
    // folder left behind.
    if (listing != Listing::loaded) rows_.assign({});
    if (listing == Listing::pending) {
      auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(
          dashboard::DiroAlephLoader::Options{.size = 24, .color = 0xFFD8B560, .label = "Loading"});
      loader->set_halign(Gtk::ALIGN_CENTER);
      loader->set_valign(Gtk::ALIGN_CENTER);
      pack_start(*loader, Gtk::PACK_EXPAND_WIDGET);
    } else if (listing == Listing::failed) {
      auto* retry = Gtk::make_managed<Gtk::Button>("Folder unavailable. Retry");
      retry->set_relief(Gtk::RELIEF_NONE);
      retry->set_halign(Gtk::ALIGN_CENTER);
      retry->set_valign(Gtk::ALIGN_CENTER);
      ui::setKey(*retry, "shared-picker-retry");
      // Lists the same path again and leaves the back stack alone, so a retry does not count as a
      // step down.
      retry->signal_clicked().connect([this] { folder_.list(folder_.path()); });
      pack_start(*retry, Gtk::PACK_EXPAND_WIDGET);
    } else if (entries.empty()) {
      auto* empty = Gtk::make_managed<Gtk::Label>("This folder is empty.");
      empty->set_valign(Gtk::ALIGN_CENTER);
      pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    } else {
      rows_.assign(std::move(entries));
      auto* view = Gtk::make_managed<ui::ListView>(
          rows_, [this](int index) { return row(rows_.at(index)); },
          ui::ListViewOptions{.estimatedRowHeight = 48, .dropFocusOnDrag = true});
      ui::setKey(*view, "shared-picker-list");
      view->set_vexpand(true);
      pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
    }
    show_all();
  }

  // Builds the tile for one entry. The caller receives ownership of the button, while the parts
  // inside it are managed by their containers.
  std::unique_ptr<Gtk::Widget> row(const files::DiroDirectoryEntry& entry) {
    const bool folder = entry.kind == files::DiroEntryKind::directory;
    auto tile = std::make_unique<Gtk::Button>();
    tile->set_relief(Gtk::RELIEF_NONE);
    tile->get_style_context()->add_class("diro-list-tile");
    ui::setKey(*tile, "shared-picker-entry-" + entry.path);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* glyph = Gtk::make_managed<Gtk::Image>();
    glyph->set_from_icon_name(folder ? "folder-symbolic" : "text-x-generic-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    line->pack_start(*glyph, Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<Gtk::Label>(files::diroFileName(entry.path));
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    tile->add(*line);
    // The entry is captured by value, since the reference comes from the model, whose rows are
    // replaced as soon as another folder is listed.
    tile->signal_clicked().connect([this, entry] { choose(entry); });
    tile->show_all();
    return tile;
  }

  // Goes down into a folder or answers with a file. The links that rebuild() filters out never get
  // here, so whatever is not a directory is a file.
  void choose(const files::DiroDirectoryEntry& entry) {
    if (entry.kind == files::DiroEntryKind::directory) {
      // The current path is pushed before the new listing is asked for, because afterwards the
      // reader's path is the folder being entered.
      backStack_.push_back(folder_.path());
      folder_.list(entry.path);
      return;
    }
    // The value is wrapped as a filesystem path because the waiting side reads the result as that
    // type. Without an enclosing route the press has no effect.
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(std::filesystem::path(entry.path));
  }

  // The folders above the current one, oldest first, as they were entered.
  std::vector<std::string> backStack_;
  ui::VectorListModel<files::DiroDirectoryEntry> rows_;
  // Last: its reads end before the rest goes.
  files::DiroFolderReader folder_;
};

}  // namespace

platform::Task<std::optional<std::filesystem::path>> pickDiroSharedFile(const Gtk::Widget& context, std::string start,
                                                                        files::DiroDirectoryLoader loadDirectory) {
  ui::AlertDialog dialog;
  dialog.title = "Choose a file to send";
  dialog.content = std::make_unique<SharedFilePicker>(std::move(start), std::move(loadDirectory));
  dialog.actions.push_back({.label = "Cancel", .key = "shared-picker-cancel"});
  ui::RouteResult closed = ui::showAlertDialog(context, std::move(dialog), {.key = "shared-picker-dialog"});
  // The type asked for here has to match the one given to close() in choose(); a closing without a
  // value yields an empty optional.
  std::optional<std::filesystem::path> chosen = co_await closed.as<std::filesystem::path>();
  co_return chosen;
}

}  // namespace diro::cloud::pages
