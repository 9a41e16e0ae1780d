/*
 * Builds the Ostrel Shop page from GTK widgets and keeps them in step with the page state. build
 * runs first: it creates the blocks, puts them in one scrolling list and fills the widget pointers
 * that refresh and placeForm use without a null check. Presses start tasks or call selectTab, and
 * refresh then copies the tab, keywords, reply, plan and message into the widgets, rebuilding the
 * variable parts each time. placeForm works separately from refresh: it moves the same blocks
 * between the phone and tablet layouts without building them again.
 */
#include "ostrel_shop_state.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <gtkmm/expander.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>

#include <atk/atk.h>

namespace diro::shopping {

namespace {

// Upper limit for the width of the list in the tablet form. It does not decide when that form is
// used; diroIsTablet does.
constexpr int kTabletWidth = 1200;

// One chip in the merchant row. The id becomes the end of the widget key, so "home-depot" gives
// "shop-tab-home-depot".
struct Merchant {
  const char* label;
  const char* id;
  // Empty for a merchant without a block of its own; merchantsBlock then adds a clock icon and
  // makes the chip insensitive.
  std::optional<OstrelShopTab> tab;
};

// The order here is the order on screen. The line "Target through Macy's are Coming Soon" in
// merchantsBlock relies on it, so a change to the entries without a tab needs a matching change to
// that text.
constexpr Merchant kMerchants[] = {
    {"Ostrel Products", "products", OstrelShopTab::products},
    {"Ostrel Recommendations", "recommendations", OstrelShopTab::recommendations},
    {"Walmart", "walmart", OstrelShopTab::walmart},
    {"Target", "target", std::nullopt},
    {"Home Depot", "home-depot", std::nullopt},
    {"Lowe's", "lowes", std::nullopt},
    {"Best Buy", "best-buy", std::nullopt},
    {"eBay", "ebay", std::nullopt},
    {"Macy's", "macys", std::nullopt},
};

// One button that opens an official Walmart page. The kind is what open receives, and two links
// may share it, as "orders" does for tracking and for returns. The key must therefore differ,
// since it is what tells the two buttons apart.
struct WalmartLink {
  const char* label;
  const char* kind;
  const char* key;
};

constexpr WalmartLink kLinks[] = {
    {"Account", "account", "shop-walmart-account"},
    {"Walmart+", "plus", "shop-walmart-plus"},
    {"Cart and checkout", "cart", "shop-walmart-cart"},
    {"Orders and tracking", "orders", "shop-walmart-orders"},
    {"Delivery and shopper chat", "delivery", "shop-walmart-delivery"},
    {"Customer care", "help", "shop-walmart-support"},
    {"Returns and refunds", "orders", "shop-walmart-returns"},
};

// Label and widget key for each brief field, matched to brief_ by index. productsBlock loops to
// brief_.size(), so brief_ must not grow past these six rows without new entries here.
constexpr const char* kBriefLabels[6][2] = {
    {"What kind of item do you need?", "shop-product-item"},
    {"Why do you want it?", "shop-product-purpose"},
    {"What should it represent about you?", "shop-product-meaning"},
    {"Style, season, quality, or expression", "shop-product-style"},
    {"Budget and practical constraints", "shop-product-constraints"},
    {"Anything to avoid", "shop-product-avoid"},
};

// Matched by index to preparation_, whose size is the loop bound in walmartBlock. The two must
// change together, or a label would be read past the end of this array.
constexpr const char* kPreparationLabels[6] = {"First name",   "Last name",        "Email address",
                                               "Mobile phone", "Delivery address", "Delivery note"};

// Returns a managed box, so the container it is packed into takes ownership. A caller that does
// not pack it leaves it without an owner.
Gtk::Box& column(int spacing = 10) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  box->set_border_width(16);
  return *box;
}

Gtk::Button& textButton(const std::string& label, const std::string& key, const char* style = nullptr) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  ui::setKey(*button, key);
  if (style) button->get_style_context()->add_class(style);
  // A button made from a text holds a Gtk::Label as its child. Without wrapping, a long text such
  // as "Open official Walmart Delivery and shopper chat" would set the minimum width of the button
  // and push the column wider than a phone.
  if (auto* text = dynamic_cast<Gtk::Label*>(button->get_child())) {
    text->set_line_wrap(true);
    text->set_justify(Gtk::JUSTIFY_CENTER);
  }
  return *button;
}

// A plain label with the look of a chip. It takes no presses, unlike the merchant chips, which are
// toggle buttons.
Gtk::Label& chipLabel(const std::string& text, const std::string& key) {
  auto* chip = Gtk::make_managed<Gtk::Label>(text);
  chip->get_style_context()->add_class("diro-chip");
  ui::setKey(*chip, key);
  return *chip;
}

// The old content goes at the next turn: a press on a search concept of a reply can be what
// asked for the refresh that clears it.
void clear(Gtk::Container& box) {
  // get_children returns its own vector, so the loop is not upset when a child leaves the box. The
  // unique_ptr hands the child over to destroyLater; pointers to it must not be used after this.
  for (Gtk::Widget* child : box.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
}

// Moves `child` out of its parent into `to`.
void moveInto(Gtk::Widget& child, Gtk::Container& to) {
  // remove drops the reference the old parent holds, which for a managed widget can be the last
  // one. The extra reference keeps the widget alive until add has given it a new parent.
  child.reference();
  if (Gtk::Container* from = child.get_parent()) from->remove(child);
  to.add(child);
  child.unreference();
}

// Ties a text field to a controller that belongs to the State, such as an entry of brief_ or
// preparation_, so the text can be read or cleared without going through the widget.
ui::TextField& field(platform::TextEditingController& controller, const std::string& label, const std::string& key) {
  ui::TextFieldOptions options{.key = key, .label = label};
  options.unfocusOnTapOutside = true;
  return *Gtk::make_managed<ui::TextField>(controller, options);
}

}  // namespace

// Creates the widget tree in its phone layout. The blocks are made here once; later changes come
// from refresh and placeForm.
void DiroOstrelShopPage::State::build() {
  auto* title = Gtk::make_managed<Gtk::Label>("Ostrel Shop");
  title->get_style_context()->add_class("diro-app-bar-title");
  dashboard::DiroAppBar::Options bar;
  bar.title = title;
  page_.pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);

  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  // Each block gets a slot of its own, which stays in place while placeForm moves the block in and
  // out of a surface. blockSlots_ and blocks_ are filled together, so the same index in both means
  // the same block. The block functions also set members such as products_ and walmart_, which the
  // code below needs.
  for (Gtk::Widget* block : {&covenantBlock(), &merchantsBlock(), &productsBlock(), &recommendationsBlock(),
                             &walmartBlock()}) {
    auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    slot->pack_start(*block, Gtk::PACK_SHRINK);
    blockSlots_.push_back(slot);
    blocks_.push_back(block);
    content->pack_start(*slot, Gtk::PACK_SHRINK);
  }
  messageLine_ = &ui::wrappingLabel("");
  ui::setKey(*messageLine_, "shop-message");
  messageLine_->set_margin_start(4);
  // Read out as it changes.
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(messageLine_->gobj()))) {
    atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
  }
  // Set ahead of show_all, so that call passes over this line and refresh decides whether it is
  // visible.
  messageLine_->set_no_show_all(true);
  content->pack_start(*messageLine_, Gtk::PACK_SHRINK);
  // This has to come before the flags below. show_all first shows everything inside the blocks;
  // once a block has the flag, GTK skips it and its contents in later show_all calls. That is also
  // why the show_all in placeForm cannot bring back the block of a tab that is not open.
  content->show_all();
  for (Gtk::Widget* toggled : {products_, recommendations_, walmart_, keywordPart_}) toggled->set_no_show_all(true);

  ui::ListViewOptions options;
  options.header = std::move(content);
  options.padding = {16, 16, 16, 24};
  options.dropFocusOnDrag = true;
  // All the content sits in the header and the row builder returns an empty pointer, so the list
  // serves here as the scrolling container.
  list_ = Gtk::make_managed<ui::ListView>(rows_, [](int) { return std::unique_ptr<Gtk::Widget>(); }, std::move(options));
  ui::setKey(*list_, "ostrel-shop-scroll");
  formSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  formSlot_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  page_.pack_start(*formSlot_, Gtk::PACK_EXPAND_WIDGET);
  // The handler runs in the middle of a size allocation, when widgets should not be moved to other
  // parents, so it only asks for the change. placeForm compares the form again, and a request that
  // finds nothing to change returns at once.
  page_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (dashboard::diroIsTablet(page_) != tablet_) formSoon_.ask();
  });
  page_.show_all();
}

// The tablet form: the list centred at most 1,200 wide over the backdrop, each block on a
// dashboard surface; the phone form shows the blocks plain.
void DiroOstrelShopPage::State::placeForm() {
  const bool tablet = dashboard::diroIsTablet(page_);
  if (tablet == tablet_) return;
  tablet_ = tablet;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Gtk::Widget& block = *blocks_[i];
    Gtk::Box& slot = *blockSlots_[i];
    // Noted before the move, because moveInto changes the parent. In the phone form the parent is
    // the slot itself, so there is nothing to remove; in the tablet form it is the surface.
    Gtk::Widget* old = block.get_parent() != &slot ? block.get_parent() : nullptr;
    if (tablet) {
      auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>();
      slot.pack_start(*surface, Gtk::PACK_SHRINK);
      moveInto(block, *surface);
      surface->show();
    } else {
      moveInto(block, slot);
    }
    if (old) ui::removeAndDestroy(slot, *old);  // the surface the block left goes with it
  }
  // In the tablet form the list sits in a MaxSizeBox inside the backdrop, so the backdrop is its
  // grandparent. In the phone form its parent is formSlot_ and both pointers stay null. They are
  // read before the list moves.
  Gtk::Widget* oldFrame = list_->get_parent() != formSlot_ ? list_->get_parent() : nullptr;
  Gtk::Widget* oldBackdrop = oldFrame ? oldFrame->get_parent() : nullptr;
  if (tablet) {
    auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
    auto* width = Gtk::make_managed<ui::MaxSizeBox>(kTabletWidth, std::nullopt);
    width->set_halign(Gtk::ALIGN_CENTER);
    width->set_hexpand(true);
    backdrop->add(*width);
    formSlot_->pack_start(*backdrop, Gtk::PACK_EXPAND_WIDGET);
    moveInto(*list_, *width);
    backdrop->show_all();
  } else {
    moveInto(*list_, *formSlot_);
    // moveInto uses add, and a Gtk::Box packs an added child without expanding it. build packed
    // the list with PACK_EXPAND_WIDGET, so the expansion has to be asked for again here, or the
    // list would not fill the height.
    list_->set_vexpand(true);
  }
  // Comes last: by now the list has left the backdrop. Removing the backdrop earlier would destroy
  // the list with it.
  if (oldBackdrop) ui::removeAndDestroy(*formSlot_, *oldBackdrop);
}

// Fixed text that sits above the tabs. No member keeps a pointer to it and refresh does not touch
// it, so it stays visible whichever tab is open.
Gtk::Widget& DiroOstrelShopPage::State::covenantBlock() {
  Gtk::Box& lines = column();
  ui::setKey(lines, "ostrel-shop-covenant");
  lines.pack_start(ui::wrappingLabel("A covenant before commerce", "diro-title-large"), Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("Ostrel Shop serves stewardship, usefulness, beauty, preparedness, and a "
                                     "well-ordered life. It never sells the Word, turns worship into merchandise, or "
                                     "pressures a purchase through faith."),
                   Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("You remain free to buy, wait, repair, borrow, or choose nothing. A product can "
                                     "reflect care or dignity; Ostrel never calls it divinely chosen."),
                   Gtk::PACK_SHRINK);
  return lines;
}

// Builds the row of merchant chips. The ones with a tab are stored in tabChips_, through which
// refresh marks the open one.
Gtk::Widget& DiroOstrelShopPage::State::merchantsBlock() {
  Gtk::Box& lines = column(8);
  auto* chips = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (const Merchant& merchant : kMerchants) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>();
    chip->get_style_context()->add_class("diro-chip");
    ui::setKey(*chip, std::string("shop-tab-") + merchant.id);
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    if (!merchant.tab) {
      auto* clock = Gtk::make_managed<Gtk::Image>();
      clock->set_from_icon_name("alarm-symbolic", Gtk::ICON_SIZE_MENU);
      inside->pack_start(*clock, Gtk::PACK_SHRINK);
    }
    inside->pack_start(*Gtk::make_managed<Gtk::Label>(merchant.label), Gtk::PACK_SHRINK);
    chip->add(*inside);
    if (merchant.tab) {
      const OstrelShopTab tab = *merchant.tab;
      tabChips_[tab] = chip;
      // toggled fires in both directions, so a press on the chip of the open tab calls selectTab
      // as well. The guard keeps out the signals that refresh causes itself when it sets the
      // chips.
      chip->signal_toggled().connect([this, tab] {
        if (settingChips_) return;
        selectTab(tab);
      });
    } else {
      chip->set_sensitive(false);
    }
    chips->add(*chip);
  }
  lines.pack_start(*chips, Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("Target through Macy\u2019s are Coming Soon.", "diro-body-small"), Gtk::PACK_SHRINK);
  return lines;
}

// Builds the brief form and, under it, the part that depends on keywords. It leaves pointers to
// the chips, the button and the reply slot for refresh to fill.
Gtk::Widget& DiroOstrelShopPage::State::productsBlock() {
  Gtk::Box& lines = column();
  ui::setKey(lines, "shop-products");
  lines.pack_start(ui::wrappingLabel("Find It For Me", "diro-title-large"), Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("Tell Ostrel what you need, why you need it, and what it should represent. Ostrel "
                                     "combines the meaning instead of matching one word mechanically."),
                   Gtk::PACK_SHRINK);
  // The controllers in brief_ outlive any single refresh, so typed text stays while the chips and
  // replies around it are rebuilt.
  for (std::size_t i = 0; i < brief_.size(); ++i) {
    lines.pack_start(field(brief_[i], kBriefLabels[i][0], kBriefLabels[i][1]), Gtk::PACK_SHRINK);
  }
  lines.pack_start(ui::wrappingLabel("A future Zazev review may assess practicality, household fit, care, elegance, "
                                     "and budget. It is not active in this release and will never invent product facts.",
                                     "diro-body-small"),
                   Gtk::PACK_SHRINK);
  Gtk::Button& prepare = textButton("Prepare Codex brief", "shop-prepare-brief", "diro-filled");
  prepare.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(prepare, [this] { return prepareBrief(); }));
  lines.pack_start(prepare, Gtk::PACK_SHRINK);
  auto* part = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  keywordChips_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  part->pack_start(*keywordChips_, Gtk::PACK_SHRINK);
  find_ = &textButton("Find with Ostrel", "shop-run-recommendation", "diro-filled");
  find_->signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(*find_, [this] {
    // The brief and the keywords are read when the handler runs, not when the block is built, so
    // the request carries what the fields hold at that moment.
    return runRecommendation(productBrief(), keywords_, OstrelShopRecommendationMode::request);
  }));
  part->pack_start(*find_, Gtk::PACK_SHRINK);
  productReply_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  part->pack_start(*productReply_, Gtk::PACK_SHRINK);
  // Holds the keyword chips, the button and the reply together, so refresh can hide all three with
  // one call while keywords_ is empty.
  keywordPart_ = part;
  lines.pack_start(*part, Gtk::PACK_SHRINK);
  products_ = &lines;
  return lines;
}

// The daily counterpart of the products block. It calls the same runRecommendation, but with the
// fixed kShopDailyBrief, the keywords in daily_ and the daily mode, so it needs no typed input.
Gtk::Widget& DiroOstrelShopPage::State::recommendationsBlock() {
  Gtk::Box& lines = column();
  ui::setKey(lines, "shop-recommendations");
  lines.pack_start(ui::wrappingLabel("Ostrel Daily Twenty", "diro-title-large"), Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("Twenty rotating lifestyle themes are paired with bounded Codex passages. Results "
                                     "are Ostrel\u2019s Codex-grounded interpretation\u2014not divine endorsement and never a "
                                     "reason to buy what you do not need."),
                   Gtk::PACK_SHRINK);
  dailyChips_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  lines.pack_start(*dailyChips_, Gtk::PACK_SHRINK);
  interpret_ = &textButton("Interpret today with Ostrel", "shop-interpret-today", "diro-filled");
  interpret_->signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(*interpret_, [this] {
    return runRecommendation(kShopDailyBrief, daily_, OstrelShopRecommendationMode::daily);
  }));
  lines.pack_start(*interpret_, Gtk::PACK_SHRINK);
  dailyReply_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  lines.pack_start(*dailyReply_, Gtk::PACK_SHRINK);
  recommendations_ = &lines;
  return lines;
}

// Builds the plan, the account preparation fields and the link buttons. The preparation fields
// have no submit button here; they hold text in preparation_ for the user to refer to.
Gtk::Widget& DiroOstrelShopPage::State::walmartBlock() {
  Gtk::Box& lines = column();
  ui::setKey(lines, "shop-walmart");
  lines.pack_start(ui::wrappingLabel("Walmart workspace", "diro-title-large"), Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("Independent shopping assistant; not affiliated with or endorsed by Walmart."),
                   Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("Ostrel can prepare ordinary account and shopping details, but passwords, "
                                     "verification codes, or payment information belong only on Walmart\u2019s official "
                                     "page."),
                   Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel("Your local plan", "diro-title-medium"), Gtk::PACK_SHRINK);
  planLines_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  lines.pack_start(*planLines_, Gtk::PACK_SHRINK);
  lines.pack_start(field(planItem_, "Item description", "shop-plan-item"), Gtk::PACK_SHRINK);
  // Written out instead of using field, which offers no way to set a keyboard type.
  ui::TextFieldOptions quantity{.key = "shop-plan-quantity", .label = "Quantity"};
  quantity.keyboardType = ui::KeyboardType::number();
  quantity.unfocusOnTapOutside = true;
  lines.pack_start(*Gtk::make_managed<ui::TextField>(planQuantity_, quantity), Gtk::PACK_SHRINK);
  Gtk::Button& add = textButton("Add to local plan", "shop-add-plan-item", "diro-filled");
  add.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(add, [this] { return addPlanItem(); }));
  lines.pack_start(add, Gtk::PACK_SHRINK);

  auto* preparation = Gtk::make_managed<Gtk::Expander>();
  preparation->get_style_context()->add_class("diro-expansion-tile");
  ui::setKey(*preparation, "shop-account-preparation");
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  heading->pack_start(ui::wrappingLabel("Prepare account information", "diro-title-small"), Gtk::PACK_SHRINK);
  heading->pack_start(ui::wrappingLabel("Route-memory only; cleared when this screen closes", "diro-body-small"),
                      Gtk::PACK_SHRINK);
  heading->show_all();
  preparation->set_label_widget(*heading);
  auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (std::size_t i = 0; i < preparation_.size(); ++i) {
    fields->pack_start(field(preparation_[i], kPreparationLabels[i], "shop-prepare-" + std::to_string(i)),
                       Gtk::PACK_SHRINK);
  }
  preparation->add(*fields);
  lines.pack_start(*preparation, Gtk::PACK_SHRINK);

  for (const WalmartLink& link : kLinks) {
    Gtk::Button& open = textButton(std::string("Open official Walmart ") + link.label, link.key, "diro-outlined");
    const std::string kind = link.kind;
    // The button reference is also called open and hides the method, hence this->open. The lambda
    // keeps its own copy of the kind. There is no query to pass, unlike the search buttons in
    // fillReply.
    open.signal_clicked().connect([this, kind] { lifetime_.spawn(this->open(kind, std::nullopt), "Opening Walmart"); });
    lines.pack_start(open, Gtk::PACK_SHRINK);
  }
  walmart_ = &lines;
  return lines;
}

// Replaces all the chips at each refresh. The keys come from the position, so a keyword that
// appears twice still gets two different keys, such as shop-keyword-0 and shop-keyword-1.
void DiroOstrelShopPage::State::fillKeywordChips() {
  clear(*keywordChips_);
  auto* chips = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (std::size_t i = 0; i < keywords_.size(); ++i) chips->add(chipLabel(keywords_[i], "shop-keyword-" + std::to_string(i)));
  keywordChips_->pack_start(*chips, Gtk::PACK_SHRINK);
  keywordChips_->show_all();
}

// Shows either the refusal or the day's keywords. A refusal wins even when daily_ has entries, and
// refresh disables the interpret button in the same case.
void DiroOstrelShopPage::State::fillDailyChips() {
  clear(*dailyChips_);
  if (dailyRefusal_) {
    Gtk::Label& refusal = ui::wrappingLabel(*dailyRefusal_);
    ui::setKey(refusal, "shop-daily-refusal");
    dailyChips_->pack_start(refusal, Gtk::PACK_SHRINK);
  } else {
    auto* chips = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
    for (std::size_t i = 0; i < daily_.size(); ++i) chips->add(chipLabel(daily_[i], "shop-daily-keyword-" + std::to_string(i)));
    dailyChips_->pack_start(*chips, Gtk::PACK_SHRINK);
  }
  dailyChips_->show_all();
}

// Draws the current reply into one slot. The old card is cleared first, so without a reply the
// slot ends up empty.
void DiroOstrelShopPage::State::fillReply(Gtk::Box& slot, const std::string& keyPrefix) {
  clear(slot);
  if (!reply_) return;
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  frame->get_style_context()->add_class("diro-card");
  ui::setKey(*frame, keyPrefix);
  Gtk::Box& lines = column(8);
  lines.pack_start(ui::wrappingLabel("Ostrel\u2019s interpretation", "diro-title-medium"), Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel(reply_->interpretation()), Gtk::PACK_SHRINK);
  lines.pack_start(ui::wrappingLabel(reply_->disclosure(), "diro-body-small"), Gtk::PACK_SHRINK);
  const std::vector<OstrelShopSearchConcept>& concepts = reply_->searchConcepts();
  for (std::size_t i = 0; i < concepts.size(); ++i) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    ui::setKey(*button, "shop-search-concept-" + std::to_string(i));
    button->get_style_context()->add_class("diro-outlined");
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(ui::wrappingLabel(concepts[i].title(), "diro-title-small"), Gtk::PACK_SHRINK);
    texts->pack_start(ui::wrappingLabel(concepts[i].reason()), Gtk::PACK_SHRINK);
    button->add(*texts);
    // Copied into the handler because clear removes buttons a turn later: a button can still exist
    // after reply_ has been replaced, and a reference into the old reply would then dangle.
    const std::string query = concepts[i].query();
    button->signal_clicked().connect([this, query] { lifetime_.spawn(open("search", query), "Opening a Walmart search"); });
    lines.pack_start(*button, Gtk::PACK_SHRINK);
  }
  if (reply_->catalogCards().empty()) {
    lines.pack_start(ui::wrappingLabel("Current product cards are unavailable until an authorized catalog provider is "
                                       "connected. Official Walmart searches remain available.",
                                       "diro-body-small"),
                     Gtk::PACK_SHRINK);
  }
  frame->add(lines);
  slot.pack_start(*frame, Gtk::PACK_SHRINK);
  slot.show_all();
}

// Rebuilds the plan from plan_.items() in their order. The keys use the item id and not the
// position, so a row keeps its key when rows before it go away.
void DiroOstrelShopPage::State::fillPlan() {
  clear(*planLines_);
  for (const OstrelShopItem& item : plan_.items()) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    ui::setKey(*row, "shop-plan-line-" + item.id());
    // The chip shows the bare number, so a quantity of 3 reads "3".
    Gtk::Label& count = chipLabel(std::to_string(item.quantity()), "shop-plan-quantity-" + item.id());
    count.set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(count, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(ui::wrappingLabel(item.description(), "diro-title-small"), Gtk::PACK_SHRINK);
    if (item.substitutionNote()) texts->pack_start(ui::wrappingLabel(*item.substitutionNote()), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    planLines_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  planLines_->show_all();
}

// Copies the whole state into the widgets and can be called again at any time after build. It
// changes widgets and no shop data, so callers set the state first and then call it.
void DiroOstrelShopPage::State::refresh() {
  // set_active emits toggled when it changes a chip. Without this flag, moving from products to
  // walmart would call selectTab from inside refresh, once for the chip going off and once for the
  // chip going on.
  settingChips_ = true;
  for (auto& [tab, chip] : tabChips_) chip->set_active(tab == tab_);
  settingChips_ = false;
  products_->set_visible(tab_ == OstrelShopTab::products);
  recommendations_->set_visible(tab_ == OstrelShopTab::recommendations);
  walmart_->set_visible(tab_ == OstrelShopTab::walmart);
  for (Gtk::Widget* block : {products_, recommendations_, walmart_}) {
    if (block->get_visible()) block->show_all();
  }
  keywordPart_->set_visible(!keywords_.empty());
  if (!keywords_.empty()) keywordPart_->show_all();
  fillKeywordChips();
  fillDailyChips();
  // Both buttons lead to runRecommendation and share requesting_ and reply_, so a request from one
  // tab also blocks the button on the other.
  for (Gtk::Button* run : {find_, interpret_}) {
    run->set_label(requesting_ ? "Ostrel is considering\u2026" : run == find_ ? "Find with Ostrel"
                                                                            : "Interpret today with Ostrel");
    run->set_sensitive(!requesting_);
  }
  // Has to follow the loop, which would otherwise enable the button again as soon as requesting_
  // is false.
  if (dailyRefusal_) interpret_->set_sensitive(false);
  fillReply(*productReply_, "shop-reply");
  fillReply(*dailyReply_, "shop-daily-reply");
  // There is a single reply_, so the two fillReply calls have just drawn it in both slots. The
  // slots of closed tabs are emptied again: with products open the daily one goes, with walmart
  // open both go.
  if (tab_ != OstrelShopTab::products) clear(*productReply_);
  if (tab_ != OstrelShopTab::recommendations) clear(*dailyReply_);
  fillPlan();
  messageLine_->set_text(message_.value_or(""));
  // Visibility follows whether a message is set and not its text, so the line disappears when
  // message_ is reset.
  messageLine_->set_visible(message_.has_value());
}

}  // namespace diro::shopping
