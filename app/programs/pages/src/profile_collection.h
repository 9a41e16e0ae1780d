#pragma once

// The keyed list of the profile pages that list records (notes, maps): a column of header
// views, one row per record id, and a column of footer views, as the rows of a ProgramList
// (lazy, keyed with the list key, taking the keyboard focus away when dragged). The header is
// keyed "profile-collection-header", the footer "profile-collection-footer" and each row
// "profile-row-" + its id, with the row builder's own view inside it, so a row keeps its
// widgets (a field its text and focus) while rows are added or removed above it; a row is built
// again when its content changes. With no ids the list still shows the header and the footer.
//
//   list_->setRows(profileCollection(headerParts(), rowsOfNotes(), [this](int position) {
//     return noteRow(notes_[position]);
//   }, {}));

#include <diro/ui/described_rows.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::programs {

inline constexpr const char* kProfileCollectionHeaderKey = "profile-collection-header";
inline constexpr const char* kProfileCollectionFooterKey = "profile-collection-footer";

struct ProfileCollectionRow {
  std::string id;
  // What the row shows; a row whose content changes is built again.
  std::string content;
};

// The key of the row of record `id`.
std::string profileRowKey(const std::string& id);

// The n + 2 rows of the list: the header's views, the rows (built by position) and the
// footer's views. A view of the header or footer changes the whole column it is in.
std::vector<ui::DescribedRow> profileCollection(std::vector<ui::DescribedRow> header,
                                                const std::vector<ProfileCollectionRow>& rows,
                                                std::function<std::unique_ptr<Gtk::Widget>(int position)> rowBuilder,
                                                std::vector<ui::DescribedRow> footer);

}  // namespace diro::programs
