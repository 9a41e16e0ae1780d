/*
 * Turns header views, record rows and footer views into one flat set of described rows. The header
 * and footer are each folded into a single row by column(), while every record gets its own row
 * keyed by its id. Nothing is built here: the closures hold what they need until the list asks for
 * a widget.
 */
#include "profile_collection.h"

#include <gtkmm/box.h>

namespace diro::programs {
namespace {

// A column of views as one row: its content is theirs, in order.
ui::DescribedRow column(const char* key, std::vector<ui::DescribedRow> views) {
  std::string content;
  // Joins keys and contents with separators, so a changed, added or reordered view changes the
  // result. Key "a" with content "bc" and key "ab" with content "c" would otherwise read the same.
  // This must run before views is moved from below.
  for (const ui::DescribedRow& view : views) content += view.key + '\x1f' + view.content + '\x1e';
  // The views are shared and not used up, so the builder can be copied and run more than once.
  auto shared = std::make_shared<std::vector<ui::DescribedRow>>(std::move(views));
  return {.key = key, .content = std::move(content), .build = [shared] {
            auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
            for (const ui::DescribedRow& view : *shared) {
              std::unique_ptr<Gtk::Widget> built = view.build();
              // A view may build nothing; it is left out of the box but still counts in the
              // content.
              if (!built) continue;
              // As a list names its rows, so tests and the page find each view by its key.
              if (!view.key.empty()) built->set_name(view.key);
              box->pack_start(*Gtk::manage(built.release()), Gtk::PACK_SHRINK);
            }
            box->show_all();
            return box;
          }};
}

}  // namespace

std::string profileRowKey(const std::string& id) { return "profile-row-" + id; }

std::vector<ui::DescribedRow> profileCollection(std::vector<ui::DescribedRow> header,
                                                const std::vector<ProfileCollectionRow>& rows,
                                                std::function<std::unique_ptr<Gtk::Widget>(int position)> rowBuilder,
                                                std::vector<ui::DescribedRow> footer) {
  std::vector<ui::DescribedRow> items;
  items.reserve(rows.size() + 2);
  items.push_back(column(kProfileCollectionHeaderKey, std::move(header)));
  // One builder serves all the rows, so whatever it captures must live as long as the rows do.
  auto builder = std::make_shared<std::function<std::unique_ptr<Gtk::Widget>(int)>>(std::move(rowBuilder));
  for (std::size_t position = 0; position < rows.size(); ++position) {
    // Ids must be unique, since they alone tell the rows apart. The position is the one at the
    // time of this call, and a row that is kept is not built again when it moves.
    items.push_back({.key = profileRowKey(rows[position].id),
                     .content = rows[position].content,
                     .build = [builder, position = static_cast<int>(position)] {
                       // The row's own view keeps its own key inside the keyed subtree.
                       auto subtree = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
                       subtree->pack_start(*Gtk::manage((*builder)(position).release()), Gtk::PACK_SHRINK);
                       subtree->show_all();
                       return subtree;
                     }});
  }
  items.push_back(column(kProfileCollectionFooterKey, std::move(footer)));
  return items;
}

}  // namespace diro::programs
