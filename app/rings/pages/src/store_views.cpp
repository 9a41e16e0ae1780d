/*
 * Builds the views the store page is made of: the balance card, the category strip, the item tiles
 * and the retry view. The strip, the tiles and the retry view are built once from the values they
 * are given and report clicks through callbacks, so the page replaces them when their data
 * changes. The balance card stays and is updated through show(). It moves its count between the
 * title row and a scrolling line below, according to an estimate of the width the row needs.
 */
#include "store_views.h"

#include "rings_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/scroll_behavior.h>

#include <gtkmm/image.h>

#include <set>

namespace diro::rings::pages {
namespace {

constexpr int kCardPadding = 16;

double textScaleOf(const Gtk::Widget& widget) {
  // Where no text size controller is in scope, the pointer is null and the text counts as
  // unscaled.
  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(widget);
  return size ? size->value() : 1.0;
}

}  // namespace

// ---- Ring balance ----

DiroStoreRingBalance::DiroStoreRingBalance(Glib::RefPtr<Gdk::Pixbuf> ring) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4) {
  ui::setKey(*this, "store-ring-balance");
  get_style_context()->add_class("diro-card");
  // The row and the line below carry the same side margins, and wantsBelow() subtracts both sides
  // from the card's width; a change here must be matched there.
  for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(&row_), static_cast<Gtk::Widget*>(&belowScroller_)}) {
    part->set_margin_start(kCardPadding);
    part->set_margin_end(kCardPadding);
  }
  row_.set_margin_top(kCardPadding);
  row_.set_margin_bottom(kCardPadding);
  belowScroller_.set_margin_bottom(kCardPadding);
  if (ring) {
    auto* picture = Gtk::make_managed<Gtk::Image>(ring);
    ui::setKey(*picture, "store-ring-picture");
    picture->get_accessible()->set_name("Gold Ring balance");
    row_.pack_start(*picture, Gtk::PACK_SHRINK);
  }
  Gtk::Label& label = ringsLabel("YOUR RINGS", "diro-title-medium", "store-ring-label");
  // ringsLabel() turns wrapping on; the title is meant to stay on one line beside the count.
  label.set_line_wrap(false);
  label.set_valign(Gtk::ALIGN_CENTER);
  row_.pack_start(label, Gtk::PACK_EXPAND_WIDGET);
  count_.get_style_context()->add_class("diro-headline-small");
  count_.set_valign(Gtk::ALIGN_CENTER);
  count_.set_xalign(1);
  row_.pack_start(count_, Gtk::PACK_SHRINK);
  pack_start(row_, Gtk::PACK_SHRINK);
  belowScroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  ui::DiroScrollBehavior::apply(belowScroller_);
  belowScroller_.add(belowLine_);
  // Keeps the empty line hidden when the card's children are shown; arrange() reveals it when the
  // count moves there.
  belowScroller_.set_no_show_all(true);
  pack_start(belowScroller_, Gtk::PACK_SHRINK);
  show_all_children();
}

double DiroStoreRingBalance::rowWidthEstimate(const std::string& count, double textScale) {
  const double s24 = 24 * textScale;
  const double s16 = 16 * textScale;
  // Characters are counted, not bytes: "Loading…" is 8 characters in 10 bytes. At scale 1 it gives
  // 24 * 8 * 0.65 + 16 * 6 + 76 = 296.8, and a count of "1250" gives 62.4 + 96 + 76 = 234.4.
  return s24 * static_cast<double>(g_utf8_strlen(count.c_str(), -1)) * 0.65 + s16 * 6 + 76;
}

void DiroStoreRingBalance::show(std::optional<std::int64_t> ringCount, bool loading) {
  // A known count wins over the loading state, so the old number stays visible during a refresh.
  // text_ must be set before arrange(), which measures it.
  text_ = ringCount ? std::to_string(*ringCount) : loading ? "Loading…" : "Unavailable";
  ui::setKey(count_, ringCount ? "store-ring-count" : "store-ring-balance-status");
  setTabularText(count_, text_, 600);
  arrange();
}

bool DiroStoreRingBalance::wantsBelow(int width) const {
  const int available = width - 2 * kCardPadding;
  // With 16 on each side, a card 328 wide leaves 296, so "Loading…" at 296.8 goes below, while at
  // 329 it stays in the row. A card not yet laid out has no room left after the padding, and the
  // answer is then false, which keeps the count in the row.
  return available > 0 && rowWidthEstimate(text_, textScaleOf(*this)) > available;
}

void DiroStoreRingBalance::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The tree may not change while GTK lays the card out: move the count right after.
  if (wantsBelow(allocation.get_width()) != below_) arrangeSoon_.ask();
}

void DiroStoreRingBalance::arrange() {
  const bool below = wantsBelow(get_allocated_width());
  // The parent test makes sure that a count without a container is still placed, even when the
  // answer has not changed.
  if (below == below_ && count_.get_parent()) return;
  below_ = below;
  // A widget can have one parent at a time, so it leaves the old container first. The count is a
  // member of the card and survives the removal.
  if (Gtk::Container* parent = count_.get_parent()) parent->remove(count_);
  if (below_) {
    belowLine_.pack_end(count_, Gtk::PACK_SHRINK);
    // The scroller is exempt from show-all calls, so its contents and the scroller itself are
    // shown separately.
    belowScroller_.show_all_children();
    belowScroller_.show();
  } else {
    belowScroller_.hide();
    row_.pack_start(count_, Gtk::PACK_SHRINK);
  }
  count_.show();
}

// ---- Category strip ----

std::vector<std::string> DiroStoreCategories::distinctNames(const std::vector<std::string>& categories) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& category : categories) {
    std::string name = platform::diroTrimmedText(category);
    // Names are compared after trimming and with case kept: " Hats", "Hats", "" and "Shoes" give
    // "Hats" and "Shoes". insert() stores a copy, so the name can still be moved into the result.
    if (name.empty() || !seen.insert(name).second) continue;
    names.push_back(std::move(name));
  }
  return names;
}

DiroStoreCategories::DiroStoreCategories(const std::vector<std::string>& categories,
                                         const std::optional<std::string>& chosen, bool tablet,
                                         OnSelected onSelected)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  chips->set_border_width(4);
  for (const std::string& name : distinctNames(categories)) {
    auto* chip = Gtk::make_managed<Gtk::Button>(name);
    chip->get_style_context()->add_class("diro-chip");
    chip->set_size_request(72, 48);
    // The keys stay distinct because distinctNames() has removed repeated names.
    ui::setKey(*chip, "store-category-" + name);
    // The names here are trimmed, and a click passes on the trimmed form, so the page's choice
    // compares equal when the strip is built again. With no choice made, no chip matches.
    if (chosen == name) {
      chip->get_style_context()->add_class("selected");
      // Passing false adds the checked flag and leaves the chip's other state flags as they are.
      chip->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    }
    chip->signal_clicked().connect([onSelected, name] { onSelected(name); });
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  auto* strip = Gtk::make_managed<Gtk::ScrolledWindow>();
  ui::setKey(*strip, "store-category-strip");
  // The strip scrolls sideways only; its height follows the chips.
  strip->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  ui::DiroScrollBehavior::apply(*strip);
  strip->add(*chips);
  if (tablet) {
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .borderRadius = dashboard::CornerRadii::all(20), .insets = dashboard::DiroDashSurfaceInsets::all(8)});
    surface->add(*strip);
    pack_start(*surface, Gtk::PACK_SHRINK);
  } else {
    pack_start(*strip, Gtk::PACK_SHRINK);
  }
  show_all_children();
}

// ---- Item tile ----

StoreItemTile::StoreItemTile(const StoreTileValue& value, ui::NetworkPictureCache& pictures, std::function<void()> onBuy)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const DiroStoreItem& item = value.item;
  get_style_context()->add_class("diro-card");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(12);
  pack_start(*row, Gtk::PACK_EXPAND_WIDGET);
  auto* picture = Gtk::make_managed<ui::NetworkPicture>(
      pictures, item.thumbnailUrl,
      ui::NetworkPicture::Options{.width = 76,
                                  .height = 76,
                                  .emptyIcon = "package-x-generic-symbolic",
                                  .failedIcon = "image-missing-symbolic"});
  ui::setKey(*picture, "store-picture-" + item.productId);
  picture->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*picture, Gtk::PACK_SHRINK);

  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  text->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& title = ringsLabel(item.title, "diro-title-medium", "store-title-" + item.productId);
  title.set_lines(2);
  // GTK applies the limit of two lines only to a label that both wraps and ellipsizes;
  // ringsLabel() has already turned wrapping on.
  title.set_ellipsize(Pango::ELLIPSIZE_END);
  text->pack_start(title, Gtk::PACK_SHRINK);
  if (!item.category.empty()) {
    auto* category = Gtk::make_managed<MutedLabel>(item.category, "diro-body-small");
    text->pack_start(*category, Gtk::PACK_SHRINK);
  }
  Gtk::Label& price = ringsLabel("", "diro-body-medium", "store-price-" + item.productId);
  setTabularText(price, std::to_string(item.ringPrice) + " Rings", 600);
  text->pack_start(price, Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);

  auto* buy = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*buy, "store-buy-" + item.productId);
  buy->get_style_context()->add_class("diro-outlined");
  buy->set_size_request(76, 52);
  buy->set_valign(Gtk::ALIGN_CENTER);
  // The running purchase is tested first, so its tile shows the emblem whatever the balance is.
  // Otherwise a balance equal to the price is enough: 100 Rings for a price of 100 shows BUY, 99
  // shows NEED RINGS.
  if (value.purchasingThis) {
    buy->add(ringsLoadingEmblem(20));
    // The emblem has no label at size 20, so the button's accessible name has to say what is going
    // on.
    buy->get_accessible()->set_name("Buying " + item.title);
  } else if (value.ringCount >= item.ringPrice) {
    Gtk::Label& label = ringsLabel("BUY", "diro-label-large", {}, true);
    buy->add(label);
  } else {
    auto* label = Gtk::make_managed<MutedLabel>("NEED\nRINGS", "diro-label-large");
    // Justification centres the two lines against each other, while xalign centres the block and
    // replaces the left alignment set by the MutedLabel constructor.
    label->set_justify(Gtk::JUSTIFY_CENTER);
    label->set_xalign(0.5);
    buy->add(*label);
  }
  // The backend decides whether the balance covers the price: both labels start a purchase.
  buy->set_sensitive(!value.anyPurchaseRunning);
  // onBuy is moved into the handler, so it must not be used in this constructor after this line.
  buy->signal_clicked().connect(sound::DiroOsSoundControls::press(*buy, std::move(onBuy)));
  row->pack_start(*buy, Gtk::PACK_SHRINK);
  show_all_children();
}

// ---- Nothing loaded ----

EmptyStore::EmptyStore(std::function<void()> onRetry) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "store-empty");
  auto* retry = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*retry, "store-retry");
  retry->get_style_context()->add_class("diro-filled");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<Gtk::Label>("RETRY ZIZAVORI"), Gtk::PACK_SHRINK);
  retry->add(*row);
  // The button is packed to fill the view, but the centre alignments keep it at its natural size
  // in the middle of that space.
  retry->set_halign(Gtk::ALIGN_CENTER);
  retry->set_valign(Gtk::ALIGN_CENTER);
  retry->set_vexpand(true);
  retry->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry, std::move(onRetry)));
  pack_start(*retry, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

}  // namespace diro::rings::pages
