#pragma once

// Selectable pieces of a lesson document and the one owner of their selection. The document's
// rows are built lazily and dropped when they scroll away; the piece that holds the user's
// selection keeps its row built while it owns it, so scrolling does not lose the selection.
// Another piece that takes a selection becomes the owner, and the former owner's row may be
// dropped again; a piece whose selection collapses to a caret gives the ownership up.
//
//   auto group = std::make_shared<TubeSelectionGroup>("document-3");
//   auto* intro = Gtk::make_managed<TubeSelectableText>(introduction, group->owner());

#include <diro/platform/signal.h>
#include <diro/platform/value_notifier.h>

#include <gtkmm/label.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace diro::media {

// The token of the piece that holds the selection, or none.
using TubeSelectionOwner = platform::ValueNotifier<std::optional<std::uint64_t>>;

// One shown document: its rows' scope and its selection owner. A new lesson gets a new group,
// and with it every piece's ownership goes.
class TubeSelectionGroup {
 public:
  explicit TubeSelectionGroup(std::string scope)
      : scope_(std::move(scope)), owner_(std::make_shared<TubeSelectionOwner>(std::nullopt)) {}
  const std::string& scope() const { return scope_; }
  const std::shared_ptr<TubeSelectionOwner>& owner() const { return owner_; }

 private:
  std::string scope_;
  std::shared_ptr<TubeSelectionOwner> owner_;
};

class TubeSelectableText : public Gtk::Label {
 public:
  TubeSelectableText(const std::string& text, std::shared_ptr<TubeSelectionOwner> owner);
  ~TubeSelectableText() override;

  // Moves the piece to another owner and looks again whether its row is to be kept.
  void setOwner(std::shared_ptr<TubeSelectionOwner> owner);
  bool ownsSelection() const;

 private:
  void selectionChanged();
  void followOwner();

  const std::uint64_t token_;
  std::shared_ptr<TubeSelectionOwner> owner_;
  platform::Subscription ownerChanged_;
  bool kept_ = false;
};

}  // namespace diro::media
