/*
 * Builds the pages opened on top of the Vuruza page, for preferences and for notes, with the frame
 * they share and a gate that replaces a page once ownership is lost. Each page edits its own copy
 * of the data and writes nothing itself: its save button closes the surrounding route with the
 * edited value. The frame puts an app bar above a panel that switches between tablet and narrow
 * layout as its window is resized. Widgets are built once in the constructors, except the budget
 * and interest chips, which are rebuilt whenever the selection or search changes.
 */
#include <diro/vuruza/pages/vuruza_sub_pages.h>

#include <diro/vuruza/pages/vuruza_preferences_form.h>

#include <diro/platform/text_helpers.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/community_colors.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>

namespace diro::vuruza {
namespace {

// Letters become small and every other byte that is not a digit becomes a dash, so "Fine dining"
// gives "fine-dining".
std::string keyWord(const std::string& text) {
  std::string key;
  for (char c : text) key += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
  return key;
}

// The responsive chrome that follows the tablet rule where it stands: a page is built before it
// is shown, so whether it is a tablet page is known only once it is laid out in its window,
// and again after every resize.
class FollowingTabletWindow : public dashboard::DiroDashResponsiveChrome {
 public:
  using dashboard::DiroDashResponsiveChrome::DiroDashResponsiveChrome;
  // The idle callback holds this, so one still waiting must be cancelled before the widget goes.
  ~FollowingTabletWindow() override { pendingSwitch_.disconnect(); }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    dashboard::DiroDashResponsiveChrome::on_size_allocate(allocation);
    const bool wanted = dashboard::diroIsTablet(*this);
    // Each allocation cancels the switch planned by the one before, so a quick resize there and
    // back leaves none pending.
    pendingSwitch_.disconnect();
    if (wanted == tablet()) return;
    // The tree may not change while GTK lays it out: switch right after.
    pendingSwitch_ = Glib::signal_idle().connect(
        [this, wanted] {
          setTablet(wanted);
          // Returning false makes the callback run once. At this priority it runs ahead of GTK's
          // own resize and redraw work, so the switch is made before the next frame is laid out.
          return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
  }

 private:
  sigc::connection pendingSwitch_;
};

}  // namespace

Gtk::ToggleButton& vuruzaChip(const std::string& label, const std::string& key, bool selected) {
  // A managed widget belongs to the container it is added to, so the caller has to place it.
  auto* chip = Gtk::make_managed<Gtk::ToggleButton>(label);
  chip->get_style_context()->add_class("diro-chip");
  // Set before the caller connects its handlers; otherwise creating a selected chip would already
  // count as a toggle.
  chip->set_active(selected);
  ui::setKey(*chip, key);
  return *chip;
}

dashboard::DiroDashResponsiveChrome& vuruzaTabletWindow(Gtk::Widget& context, std::unique_ptr<Gtk::Widget> child,
                                                        bool panel) {
  // The builder captures panel by value, so it holds no reference to this call's locals. It wraps
  // the slot in a backdrop, either directly with side margins of 12 or inside a rounded surface
  // that stands 24 from each edge.
  auto builder = [panel](Gtk::Container& slot) -> Gtk::Widget* {
    auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
    if (!panel) {
      slot.set_margin_start(12);
      slot.set_margin_end(12);
      backdrop->add(slot);
      return backdrop;
    }
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(
        dashboard::DiroDashSurface::Options{.borderRadius = dashboard::CornerRadii::all(24)});
    ui::setKey(*surface, "vuruza-panel");
    surface->set_margin_start(24);
    surface->set_margin_end(24);
    surface->set_margin_top(24);
    surface->set_margin_bottom(24);
    surface->add(slot);
    backdrop->add(*surface);
    return backdrop;
  };
  // The context gives only a first guess at the layout; the window corrects it once it has been
  // given a size.
  return *Gtk::make_managed<FollowingTabletWindow>(dashboard::diroIsTablet(context), std::move(child), builder);
}

Gtk::Box& vuruzaSubPageFrame(Gtk::Widget& context, const std::string& title, std::unique_ptr<Gtk::Widget> content) {
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->set_xalign(0);
  ui::setKey(*label, "vuruza-page-title");
  dashboard::DiroAppBar::Options bar;
  bar.usableWidth = 360;
  bar.title = label;
  page->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);
  // The bar keeps its natural height and the content takes all the rest.
  page->pack_start(vuruzaTabletWindow(context, std::move(content), true), Gtk::PACK_EXPAND_WIDGET);
  page->show_all();
  return *page;
}

VuruzaOwnershipGate::VuruzaOwnershipGate(std::function<bool()> owned, platform::Listenable& auth,
                                         std::unique_ptr<Gtk::Widget> child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), owned_(std::move(owned)), child_(std::move(child)) {
  pack_start(*child_, Gtk::PACK_EXPAND_WIDGET);
  authChanges_ = auth.listen([this] { follow(); });
  // Checked once at the start as well, so a page opened after ownership was lost is replaced
  // without waiting for the next account change.
  follow();
  show_all();
}

void VuruzaOwnershipGate::follow() {
  // The switch goes one way: once gated, a return to the right account does not bring the page
  // back.
  if (gated_ || owned_()) return;
  // From now on the page is gone for good: nothing it holds can be saved any more.
  gated_ = true;
  // This only takes the page out of the box. child_ still owns it, so it lives as long as the
  // gate.
  remove(*child_);
  auto text = std::make_unique<Gtk::Label>(kVuruzaReopenAfterAccountChange);
  ui::setKey(*text, "vuruza-account-changed");
  text->set_line_wrap(true);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  pack_start(vuruzaSubPageFrame(*this, "Vuruza", std::move(text)), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

VuruzaPreferencesPage::VuruzaPreferencesPage(const VuruzaPreferences& preferences)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // The page works on these texts and copies; the preferences passed in are not changed.
  const VuruzaPreferencesForm form = vuruzaPreferencesForm(preferences);
  area_.setText(form.area);
  radius_.setText(form.radius);
  spend_.setText(form.spend);
  currency_.setText(form.currency);
  interests_ = form.interests;
  budget_ = form.budget;

  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  // Without horizontal scrolling the column is held to the page width, so labels wrap and chips
  // flow onto new rows.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ui::setKey(*scroller, "vuruza-preferences-list");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_border_width(20);
  column->pack_start(ui::wrappingLabel("Tell Vuruza what you love. UL adds personal context; these choices give you "
                                       "direct control."),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<ui::TextField>(
                         area_, ui::TextFieldOptions{.key = "vuruza-area", .label = "City or area", .maxLength = 200}),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<ui::TextField>(
                         radius_, ui::TextFieldOptions{.key = "vuruza-radius", .label = "Nearby radius (km)",
                                                       .keyboardType = ui::KeyboardType::number()}),
                     Gtk::PACK_SHRINK);
  budgetRow_ = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  column->pack_start(*budgetRow_, Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<ui::TextField>(
                         spend_, ui::TextFieldOptions{.key = "vuruza-spend",
                                                      .label = "Total experience or trip budget (optional)",
                                                      .keyboardType = ui::KeyboardType::number(false, true)}),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<ui::TextField>(
                         currency_, ui::TextFieldOptions{.key = "vuruza-currency", .label = "Currency, e.g. USD",
                                                         .maxLength = 3}),
                     Gtk::PACK_SHRINK);
  column->pack_start(ui::wrappingLabel("Vuruza uses your nearby radius. Vuruza Ultra chooses a destination anywhere in "
                                       "the world for your interests, with transport, lodging and the complete trip "
                                       "cost."),
                     Gtk::PACK_SHRINK);
  // The pointer is kept because rebuildInterests rewrites the text; the column owns the label.
  count_ = &ui::wrappingLabel("", "diro-title-medium");
  ui::setKey(*count_, "vuruza-interest-count");
  column->pack_start(*count_, Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<ui::TextField>(
                         search_, ui::TextFieldOptions{.key = "vuruza-interest-search", .label = "Search interests"}),
                     Gtk::PACK_SHRINK);
  chips_ = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  column->pack_start(*chips_, Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<ui::TextField>(
                         custom_, ui::TextFieldOptions{.key = "vuruza-own-interest", .label = "Add your own interest",
                                                       .maxLength = 80}),
                     Gtk::PACK_SHRINK);
  auto* add = Gtk::make_managed<Gtk::Button>("Add interest");
  ui::setKey(*add, "vuruza-add-interest");
  add->set_halign(Gtk::ALIGN_START);
  add->signal_clicked().connect([this] { addOwnInterest(); });
  column->pack_start(*add, Gtk::PACK_SHRINK);
  error_ = &ui::wrappingLabel("");
  ui::setKey(*error_, "vuruza-preferences-error");
  // Keeps the empty error line hidden through the show_all() calls of the frame and of this
  // constructor; save() shows it explicitly.
  error_->set_no_show_all(true);
  column->pack_start(*error_, Gtk::PACK_SHRINK);
  auto* save = Gtk::make_managed<Gtk::Button>("Save preferences");
  save->get_style_context()->add_class("suggested-action");
  ui::setKey(*save, "vuruza-save-preferences");
  // The local button named save hides the method, hence the explicit this.
  save->signal_clicked().connect([this] { this->save(); });
  column->pack_start(*save, Gtk::PACK_SHRINK);
  scroller->add(*column);
  searchChanges_ = search_.listen([this] { rebuildInterests(); });
  // Needs budgetRow_, count_ and chips_ to exist, so it comes after all of them are created.
  rebuildInterests();
  pack_start(vuruzaSubPageFrame(*this, "Your experiences", std::move(scroller)), Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void VuruzaPreferencesPage::rebuildInterests() {
  // Chips are replaced, not updated: the old ones are destroyed and new ones made from budget_,
  // interests_ and the search text, which hold the real state.
  ui::removeAndDestroyChildren(*budgetRow_);
  for (const std::string& level : vuruzaBudgetLevels()) {
    Gtk::ToggleButton& levelChip = vuruzaChip(vuruzaBudgetLabel(level), "vuruza-budget-" + level, level == budget_);
    // Clicking the level already chosen toggles its chip off, but budget_ stays the same, so a
    // rebuild draws it selected again.
    levelChip.signal_clicked().connect([this, level] {
      budget_ = level;
      // The handler only asks for a rebuild. Calling rebuildInterests here would destroy the very
      // chip whose signal is still being delivered.
      rebuildSoon_.ask();
    });
    budgetRow_->add(levelChip);
  }
  // Counts all chosen interests, including those the search hides: with five chosen and two in
  // view it still says 5.
  count_->set_text(std::to_string(interests_.size()) + " interests selected");
  ui::removeAndDestroyChildren(*chips_);
  for (const std::string& option : vuruzaInterestOptions(interests_, search_.text())) {
    const bool selected = std::find(interests_.begin(), interests_.end(), option) != interests_.end();
    Gtk::ToggleButton& interest = vuruzaChip(option, "vuruza-interest-" + keyWord(option), selected);
    // The option is copied because the list it comes from ends with the loop. The chip may be held
    // by reference, since the handler lives no longer than the chip.
    interest.signal_toggled().connect([this, option, &interest] {
      auto at = std::find(interests_.begin(), interests_.end(), option);
      if (interest.get_active() && at == interests_.end()) interests_.push_back(option);
      // push_back above may invalidate the iterator, but then the chip is active and this line
      // stops at its first test. An interest of the user's own disappears from the options once
      // deselected, as only the catalogue and the current selection feed them.
      if (!interest.get_active() && at != interests_.end()) interests_.erase(at);
      rebuildSoon_.ask();
    });
    chips_->add(interest);
  }
  budgetRow_->show_all();
  chips_->show_all();
}

void VuruzaPreferencesPage::addOwnInterest() {
  const std::string text = platform::diroTrimmedText(custom_.text());
  if (text.empty()) return;
  // Duplicates are found by exact text, so "jazz" can stand beside "Jazz". A duplicate adds
  // nothing, yet the field is cleared all the same.
  if (std::find(interests_.begin(), interests_.end(), text) == interests_.end()) interests_.push_back(text);
  custom_.setText("");
  // A direct rebuild works here because the add button is not among the widgets it destroys. The
  // new chip stays out of view if the current search does not match it.
  rebuildInterests();
}

void VuruzaPreferencesPage::save() {
  std::optional<VuruzaPreferences> preferences = vuruzaPreferencesFromForm(VuruzaPreferencesForm{
      .area = area_.text(), .radius = radius_.text(), .budget = budget_, .spend = spend_.text(),
      .currency = currency_.text(), .interests = interests_});
  // A refused form keeps the page open with everything typed still in place.
  if (!preferences) {
    error_->set_text(kVuruzaPreferencesInvalid);
    error_->show();
    return;
  }
  // Without a surrounding route there is nothing to close, and the click has no effect.
  if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(*preferences);
}

VuruzaNotesPage::VuruzaNotesPage(const std::string& notes, bool finish)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), text_(notes) {
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_border_width(20);
  // The finish flag changes only the wording on this page; both variants hand back the same thing,
  // the text.
  if (finish) {
    column->pack_start(ui::wrappingLabel("Please write about your experience so we can improve your experiences in "
                                         "the future. What stood out, and what would you enjoy doing next?"),
                       Gtk::PACK_SHRINK);
  }
  column->pack_start(*Gtk::make_managed<ui::MultilineTextField>(
                         text_, ui::TextFieldOptions{.key = "vuruza-notes", .label = "Your reflection (optional)",
                                                     .maxLength = 10000, .minLines = 8, .maxLines = 14}),
                     Gtk::PACK_SHRINK);
  auto* save = Gtk::make_managed<Gtk::Button>(finish ? "Save memory" : "Save notes");
  save->get_style_context()->add_class("suggested-action");
  ui::setKey(*save, "vuruza-save-notes");
  save->signal_clicked().connect([this] {
    // The text is passed on as typed, neither trimmed nor checked, so an empty reflection is
    // returned too.
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(text_.text());
  });
  column->pack_start(*save, Gtk::PACK_SHRINK);
  scroller->add(*column);
  pack_start(vuruzaSubPageFrame(*this, finish ? "Finish Experience" : "Experience notes", std::move(scroller)),
             Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace diro::vuruza
