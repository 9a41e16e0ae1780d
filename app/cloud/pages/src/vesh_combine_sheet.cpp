/*
 * Builds a bottom sheet with two choices and waits for it to close. A press on a tile closes the
 * enclosing route with a string, and the coroutine hands that string to its caller.
 */
#include "vesh_combine_sheet.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/choice_tile.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>

namespace diro::cloud::pages {
namespace {

// Makes one tile that closes the sheet with the given answer. The answer is captured by value
// because the handler outlives this call; the row may be captured by reference because it owns the
// handler.
Gtk::Button& choice(const char* icon, const std::string& title, const std::string& subtitle, const std::string& key,
                    const std::string& answer, bool enabled) {
  Gtk::Button& row = ui::choiceTile(icon, title, subtitle, key);
  // A choice that is not offered stays visible but cannot be pressed, so the sheet keeps its
  // shape.
  row.set_sensitive(enabled);
  row.signal_clicked().connect(sound::DiroOsSoundControls::press(row, [&row, answer] {
    if (ui::Route* route = ui::Route::maybeOf(row)) route->close(answer);
  }));
  return row;
}

}  // namespace

// The strings "merge" and "initiate" are the contract with the caller, which compares them
// literally; the labels can change without touching it.
platform::Task<std::optional<std::string>> chooseDiroVeshCombination(const Gtk::Widget& context, bool mergeEnabled,
                                                                     bool initiateEnabled) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  content->set_margin_start(8);
  content->set_margin_end(8);
  content->set_margin_top(8);
  content->set_margin_bottom(16);
  content->pack_start(choice("insert-object-symbolic", "Merge", "Combine files into one larger orb", "vesh-combine-merge",
                             "merge", mergeEnabled),
                      Gtk::PACK_SHRINK);
  content->pack_start(choice("folder-new-symbolic", "Initiate", "Keep the dragged orb as a subfolder inside the target",
                             "vesh-combine-initiate", "initiate", initiateEnabled),
                      Gtk::PACK_SHRINK);
  content->show_all();
  ui::BottomSheetOptions options{.key = "vesh-combine-sheet"};
  ui::RouteResult closed = ui::showModalBottomSheet(context, std::move(content), options);
  // Closing by any way other than a tile leaves the optional empty. The type read here must stay
  // the one that choice() closes with.
  std::optional<std::string> chosen = co_await closed.as<std::string>();
  co_return chosen;
}

}  // namespace diro::cloud::pages
