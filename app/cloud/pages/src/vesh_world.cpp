/*
 * Builds one page from three scrolling views held in a stack: the directory, the location settings
 * and a single cluster. The constructor prepares the row models, and build() then creates the
 * views over them and puts theme, background and scaffold around the stack. After that, moves
 * between views go through show(), which switches the stack, drops a selection that no longer
 * applies and clears the status. setStatus() finds the visible view by using the View value as an
 * index into lists_, so the order in which build() adds the views has to match the enum. The text
 * controllers and the visibility flag belong to the page, not to the widgets that edit them.
 */
#include <diro/cloud/pages/vesh_world.h>
#include <diro/ui/widget_tree.h>

#include <diro/codex/codex_theme.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

namespace diro::cloud::pages {
namespace {

// Both grounds are fully opaque (alpha 0xFF). build() starts on the dream ground, and the anchored
// callback chooses between the two once the page's surroundings can be asked for the appearance.
constexpr ui::Argb kAwakeGround = 0xFF0C1715;
constexpr ui::Argb kDreamGround = 0xFF090D1A;

// The returned button is managed and has no owner until the caller packs it into a container. Icon
// and text share one centred box, so they stay together in the middle when the button is stretched
// across a row.
Gtk::Button& iconTextButton(const char* icon, const std::string& text, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->set_halign(Gtk::ALIGN_CENTER);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  line->pack_start(*glyph, Gtk::PACK_SHRINK);
  line->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  button->add(*line);
  button->get_style_context()->add_class("diro-filled");
  ui::setKey(*button, key);
  return *button;
}

// A rounded panel holding one sentence.
Gtk::Widget& notice(const std::string& sentence, const std::string& key) {
  // Managed like the buttons, so the caller has to pack it. The panel is not shown here: a notice
  // added after its parent's show_all needs a show_all of its own.
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  panel->get_style_context()->add_class("diro-card");
  ui::setKey(*panel, key);
  Gtk::Label& text = ui::wrappingLabel(sentence, "diro-body-medium");
  // The margins sit on the label rather than the panel, which keeps this space inside the card.
  text.set_margin_start(16);
  text.set_margin_end(16);
  text.set_margin_top(12);
  text.set_margin_bottom(12);
  panel->pack_start(text, Gtk::PACK_SHRINK);
  return *panel;
}

}  // namespace

// One view: a scrolling list whose kept header is the title, the subtitle, the status notice
// while there is one, and the view's own items; the directory's rows follow its header.
class DiroNativeVeshWorld::ViewList {
 public:
  // Keeps using the row model by reference, so the model has to outlive the view. The items are
  // taken over and become part of the header, not rows, which is why a view with zero rows still
  // shows its title and controls.
  ViewList(const std::string& title, const std::string& subtitle, std::unique_ptr<Gtk::Widget> items,
           ui::ListModel& rows, ui::ListView::RowBuilder buildRow, std::string headerKey, std::string listKey,
           std::string storageKey) {
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    ui::setKey(*header, headerKey);
    header->pack_start(ui::wrappingLabel(title, "diro-headline-small"), Gtk::PACK_SHRINK);
    header->pack_start(ui::wrappingLabel(subtitle, "diro-body-medium"), Gtk::PACK_SHRINK);
    // A permanent, initially empty slot, so a status can come and go without rebuilding the
    // header. Being visible even when empty, it still takes part in the spacing: subtitle and
    // items are at least 16 + 0 + 16 = 32 pixels apart.
    status_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    header->pack_start(*status_, Gtk::PACK_SHRINK);
    // Ownership passes from the unique_ptr to the header box; release() and manage() belong
    // together, or the widget would be either freed twice or leaked.
    header->pack_start(*Gtk::manage(items.release()), Gtk::PACK_SHRINK);
    // Has to come before the header is moved into the list options, because the pointer is null
    // afterwards.
    header->show_all();
    list_ = Gtk::make_managed<ui::ListView>(rows, std::move(buildRow),
                                            ui::ListViewOptions{.header = std::move(header),
                                                                .rowSpacing = 12,
                                                                .padding = {20, 20, 20, 32},
                                                                .dropFocusOnDrag = true,
                                                                .storageKey = std::move(storageKey)});
    ui::setKey(*list_, listKey);
  }

  Gtk::Widget& widget() { return *list_; }

  // Removes the old notice first, so at most one is present. Presence decides, not content:
  // nullopt leaves the slot empty, while an empty string would still produce a card.
  void setStatus(const std::optional<std::string>& status) {
    ui::removeAndDestroyChildren(*status_);
    if (status) {
      Gtk::Widget& shown = notice(*status, "world-status");
      status_->pack_start(shown, Gtk::PACK_SHRINK);
      // The header's show_all ran in the constructor, and GTK widgets start hidden, so a notice
      // added later must be shown here.
      shown.show_all();
    }
  }

 private:
  // Both widgets are managed and belong to the widget tree; this class only points at them and
  // does not delete them.
  Gtk::Box* status_ = nullptr;
  ui::ListView* list_ = nullptr;
};

DiroNativeVeshWorld::DiroNativeVeshWorld(std::vector<DiroWorldCluster> clusters)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), clusters_(std::move(clusters)) {
  ui::setKey(*this, "vesh-world");
  // Reads the member, since the parameter has already been moved from. The count is fixed here,
  // and each key is built from the cluster's id: "a1" gives "world-row-a1".
  rows_ = std::make_unique<ui::CountListModel>(static_cast<int>(clusters_.size()),
                                               [this](int i) { return "world-row-" + clusters_[static_cast<std::size_t>(i)].id; });
  // Shared by the settings and cluster views, which consist of a header alone.
  noRows_ = std::make_unique<ui::CountListModel>(0);
  // Comes last because build() dereferences both models and looks at clusters_.
  build();
}

DiroNativeVeshWorld::~DiroNativeVeshWorld() {
  // The views go before the controllers and the models they show.
  if (gobj()) {
    // Members are destroyed after this body and the Gtk::Box base after them, so children left to
    // the base would outlast what they refer to. Without a GTK object there is nothing to empty.
    ui::removeAndDestroyChildren(*this);
  }
}

void DiroNativeVeshWorld::build() {
  auto* themed = Gtk::make_managed<ui::SubtreeTheme>();
  auto* ground = Gtk::make_managed<ui::ColoredBox>(kDreamGround);
  auto views = std::make_unique<Gtk::Stack>();
  // The raw pointer is saved before the unique_ptr moves into the frame, as show() needs the stack
  // for the page's whole life.
  views_ = views.get();
  views_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);

  // Each call gives the view the next index in lists_, and its name is the one show() passes to
  // the stack. Reordering the calls would send status notices to the wrong view.
  auto add = [this](ViewList* list, const char* name) {
    lists_.emplace_back(list);
    views_->add(list->widget(), name);
  };
  add(new ViewList("Orvonix World", "World directory \u2192 location cluster \u2192 member \u2192 private message",
                   buildDirectoryItems(), *rows_, [this](int i) { return clusterRow(i); }, "world-collection-header",
                   "world-directory", "vesh-world-directory"),
      "directory");
  // The model has zero rows, so no index exists for which the builder's null widget could be
  // requested.
  add(new ViewList("My World Location", "Private address details and public map visibility", buildSettingsItems(),
                   *noRows_, [](int) { return std::unique_ptr<Gtk::Widget>(); }, "world-settings-header",
                   "world-settings", ""),
      "settings");
  add(new ViewList("World Directory", "No cluster selected", buildClusterItems(), *noRows_,
                   [](int) { return std::unique_ptr<Gtk::Widget>(); }, "world-cluster-header", "world-cluster", ""),
      "cluster");

  auto frame = std::make_unique<dashboard::DiroDashModuleFrame>(
      std::move(views), dashboard::DiroDashModuleFrame::Options{.maxWidth = 1240, .valign = Gtk::ALIGN_START});
  dashboard::DiroPhoneScaffold::Options scaffold;
  // Leads to back() rather than straight out of the page, so the scaffold's back control first
  // returns from an inner view to the directory.
  scaffold.onBack = [this] { back(); };
  scaffold.onHome = [this] { home(); };
  scaffold.homeLabel = "DIRO Home";
  scaffold.homeSemanticLabel = "Return to DIRO Home";
  ground->add(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(std::move(scaffold), std::move(frame)));
  themed->add(*ground);
  pack_start(*themed, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Follows show_all_children because a GtkStack can only switch to a child that is itself
  // visible.
  views_->set_visible_child("directory");

  // The Codex reading theme over the one around the page, and the community ground.
  anchoring_ = ui::onAnchored(*this, [this, themed, ground](Gtk::Window&) {
    // Waits for anchoring because the surrounding theme is found through the page's ancestors,
    // which do not exist during construction. The lookup starts at the page, outside the themed
    // subtree, so the Codex theme is not derived from itself.
    themed->setTheme(std::make_shared<const ui::ThemeData>(codex::diroCodexTheme(ui::Theme::of(*this), false)));
    const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
    ground->setColor(dashboard::diroCommunityBackground(*this, awake ? kAwakeGround : kDreamGround));
  });
}

std::unique_ptr<Gtk::Widget> DiroNativeVeshWorld::buildDirectoryItems() {
  auto items = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  items->pack_start(notice("The original 3D Earth is represented as a sorted geographic directory. Firebase still owns "
                           "member visibility, coordinates, identity, and presence.",
                           "world-directory-notice"),
                    Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Button& refresh = iconTextButton("view-refresh-symbolic", "Refresh Directory", "world-refresh");
  // A width of -1 leaves the width to the layout. The button takes what the square beside it
  // leaves: in a row 400 pixels wide, 400 - 56 - 12 = 332.
  refresh.set_size_request(-1, 56);
  refresh.signal_clicked().connect(sound::DiroOsSoundControls::press(refresh, [this] {
    setStatus("The authenticated VESH world-directory adapter is not connected.");
  }));
  row->pack_start(refresh, Gtk::PACK_EXPAND_WIDGET);
  auto* location = Gtk::make_managed<Gtk::Button>();
  location->set_image_from_icon_name("mark-location-symbolic", Gtk::ICON_SIZE_BUTTON);
  location->get_style_context()->add_class("diro-outlined");
  location->set_size_request(56, 56);
  location->set_tooltip_text("My world location");
  // The button has only an icon, so assistive technology needs a name for it; the accessible
  // object is checked because it may be absent.
  if (auto accessible = location->get_accessible()) accessible->set_name("My world location");
  ui::setKey(*location, "world-location");
  location->signal_clicked().connect(sound::DiroOsSoundControls::press(*location, [this] { show(View::settings); }));
  row->pack_start(*location, Gtk::PACK_SHRINK);
  items->pack_start(*row, Gtk::PACK_SHRINK);
  // Decided once, while the page is being built, which suits a cluster list that is handed over in
  // the constructor.
  if (clusters_.empty()) {
    items->pack_start(notice("No verified world-directory clusters are loaded. No example members or locations have "
                             "been invented.",
                             "world-empty"),
                      Gtk::PACK_SHRINK);
  }
  return items;
}

std::unique_ptr<Gtk::Widget> DiroNativeVeshWorld::buildSettingsItems() {
  auto items = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  items->pack_start(notice("The service stores detailed location privately and publishes only the resolved "
                           "general-area directory record when visibility is on.",
                           "world-settings-notice"),
                    Gtk::PACK_SHRINK);
  // Holds a reference, so each text field edits the page's own controller and not a copy.
  struct Field {
    platform::TextEditingController& controller;
    const char* label;
    const char* key;
  };
  // The order here is the order on screen.
  for (const Field& field : {Field{postalCode_, "Postal code", "world-postal-code"}, Field{city_, "City", "world-city"},
                             Field{region_, "State or region", "world-region"},
                             Field{country_, "Country", "world-country"}}) {
    items->pack_start(*Gtk::make_managed<ui::TextField>(
                          field.controller, ui::TextFieldOptions{.key = field.key,
                                                                 .label = field.label,
                                                                 .textInputAction = ui::TextInputAction::next,
                                                                 .unfocusOnTapOutside = true}),
                      Gtk::PACK_SHRINK);
  }
  auto* visibility = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->pack_start(ui::wrappingLabel("Show my general area in Orvonix World", "diro-body-large"), Gtk::PACK_SHRINK);
  words->pack_start(ui::wrappingLabel("The exact private location is not shown to other members.", "diro-body-medium"),
                    Gtk::PACK_SHRINK);
  visibility->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* toggle = Gtk::make_managed<Gtk::Switch>();
  toggle->set_valign(Gtk::ALIGN_CENTER);
  // Set before the handler is connected, so restoring the stored value does not count as a change.
  toggle->set_active(visibility_);
  ui::setKey(*toggle, "world-visibility");
  std::function<void(bool)> changed = sound::DiroOsSoundControls::toggle(*toggle, [this](bool on) { visibility_ = on; });
  // The property signal carries no value, so the handler reads the new state from the switch.
  toggle->property_active().signal_changed().connect([toggle, changed] { changed(toggle->get_active()); });
  visibility->pack_start(*toggle, Gtk::PACK_SHRINK);
  items->pack_start(*visibility, Gtk::PACK_SHRINK);
  Gtk::Button& save = iconTextButton("document-save-symbolic", "Save Verified Location", "world-save");
  save.set_size_request(-1, 56);
  // save refers to the managed button, not to something local, so the captured reference stays
  // valid after this function returns. The cast gives null when the button is in no window, and
  // then the focus step is skipped.
  save.signal_clicked().connect(sound::DiroOsSoundControls::press(save, [this, &save] {
    if (auto* window = dynamic_cast<Gtk::Window*>(save.get_toplevel())) ui::FocusManager::of(*window).unfocus();
    setStatus("Location saving requires verified identity, Firebase, and geocoding adapters.");
  }));
  items->pack_start(save, Gtk::PACK_SHRINK);
  return items;
}

std::unique_ptr<Gtk::Widget> DiroNativeVeshWorld::buildClusterItems() {
  auto items = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  items->pack_start(notice("Return and choose a verified location cluster.", "world-cluster-notice"), Gtk::PACK_SHRINK);
  return items;
}

// Called with an index below the model's count, so clusters_ is not checked again. A cluster with
// id "c7" and no name is labelled "c7".
std::unique_ptr<Gtk::Widget> DiroNativeVeshWorld::clusterRow(int index) {
  // A copy, so the click handler carries its own cluster and depends on neither the index nor the
  // vector.
  const DiroWorldCluster cluster = clusters_[static_cast<std::size_t>(index)];
  auto row = std::make_unique<Gtk::Button>(cluster.name.empty() ? cluster.id : cluster.name);
  row->get_style_context()->add_class("diro-list-tile");
  row->signal_clicked().connect(sound::DiroOsSoundControls::press(*row, [this, cluster] { openCluster(cluster); }));
  return row;
}

void DiroNativeVeshWorld::openCluster(const DiroWorldCluster& cluster) {
  // Set before show(), which keeps the selection for the cluster view and resets it for the
  // others.
  selected_ = cluster;
  show(View::cluster);
}

void DiroNativeVeshWorld::show(View view) {
  view_ = view;
  if (view != View::cluster) selected_.reset();
  // These names must equal the ones given to add() in build().
  views_->set_visible_child(view == View::directory ? "directory" : view == View::settings ? "settings" : "cluster");
  // Every change of view clears the status.
  setStatus(std::nullopt);
}

// Passes the sentence to the visible view and nullopt to the rest, so no old notice waits in a
// hidden one. With shown at 1, lists_[1] gets the text while lists_[0] and lists_[2] are emptied.
// Callers that also switch views must set the status after show(), which clears it.
void DiroNativeVeshWorld::setStatus(std::optional<std::string> status) {
  status_ = std::move(status);
  const std::size_t shown = static_cast<std::size_t>(view_);
  for (std::size_t i = 0; i < lists_.size(); ++i) lists_[i]->setStatus(i == shown ? status_ : std::nullopt);
}

// From settings or a cluster, the first call returns to the directory and a second leaves the
// page. The early return keeps members untouched after the pop.
void DiroNativeVeshWorld::back() {
  if (view_ == View::directory) {
    ui::popPageFrom(*this);
    return;
  }
  show(View::directory);
}

// Skips the step through the directory that back() takes.
void DiroNativeVeshWorld::home() { ui::popToFirstPageFrom(*this); }

}  // namespace diro::cloud::pages
