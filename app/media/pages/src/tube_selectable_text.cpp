/*
 * Ties a label's selection to a shared owner that stores one token. A selection writes the label's
 * token there, the owner tells its listeners, and each of them keeps or releases its own row.
 */
#include "tube_selectable_text.h"

#include <diro/ui/list_view.h>

namespace diro::media {
namespace {

// Tokens start at 1 and are not reused. The counter has no lock, so pieces belong on one thread.
std::uint64_t nextToken() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace

TubeSelectableText::TubeSelectableText(const std::string& text, std::shared_ptr<TubeSelectionOwner> owner)
    : Gtk::Label(text), token_(nextToken()) {
  set_selectable(true);
  set_line_wrap(true);
  set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  set_xalign(0);
  set_hexpand(true);
  property_cursor_position().signal_changed().connect([this] { selectionChanged(); });
  property_selection_bound().signal_changed().connect([this] { selectionChanged(); });
  setOwner(std::move(owner));
}

TubeSelectableText::~TubeSelectableText() {
  // The subscription ends first, so clearing the owner below does not call followOwner() on an
  // object being destroyed.
  ownerChanged_ = {};
  // A piece that goes away gives its ownership up, so no dropped piece holds it.
  if (owner_ && owner_->value() == token_) owner_->setValue(std::nullopt);
}

void TubeSelectableText::setOwner(std::shared_ptr<TubeSelectionOwner> owner) {
  if (owner == owner_) return;
  owner_ = std::move(owner);
  ownerChanged_ = owner_ ? owner_->listen([this] { followOwner(); }) : platform::Subscription();
  followOwner();
}

bool TubeSelectableText::ownsSelection() const { return owner_ && owner_->value() == token_; }

void TubeSelectableText::selectionChanged() {
  if (!owner_) return;
  int start = -1, end = -1;
  const bool selected = get_selection_bounds(start, end) && start >= 0 && end >= 0 && start != end;
  if (selected) {
    owner_->setValue(token_);
  } else if (owner_->value() == token_) {
    // Only its own token is cleared, so a collapsing piece cannot end another's ownership.
    owner_->setValue(std::nullopt);
  }
}

void TubeSelectableText::followOwner() {
  const bool keep = ownsSelection();
  if (keep == kept_) return;
  kept_ = keep;
  ui::keepRowAlive(*this, keep);
}

}  // namespace diro::media
