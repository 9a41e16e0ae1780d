/*
 * Builds a scrolling rewards page with a clock, a column of value cards and buttons to other
 * places, and fills it from one inputs object. The constructor creates the widgets once and
 * registers the value labels by key; update() replaces the inputs and showInputs() writes them
 * into those existing widgets. Button handlers look up their actions in inputs_ when clicked, so
 * an update takes effect without reconnecting anything. The two formatting functions turn counts
 * and milliseconds into the text on the cards.
 */
#include <diro/rings/pages/rewards_portal.h>

#include "rings_page_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/scroll_behavior.h>

#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::rings::pages {

// Groups the digits in threes. For 1234567 there are 7 digits, and a comma goes in before indexes
// 1 and 4, where 6 and 3 digits remain, giving 1,234,567. The sign is removed as text and put back
// at the end, so the lowest 64-bit value needs no negation that would overflow.
std::string diroRewardsNumber(std::int64_t number) {
  std::string digits = std::to_string(number);
  const bool negative = digits.front() == '-';
  if (negative) digits.erase(0, 1);
  std::string grouped;
  const int count = static_cast<int>(digits.size());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[static_cast<std::size_t>(i)]);
  }
  return negative ? "-" + grouped : grouped;
}

// Fractions of a second are cut off and anything below 1 ms shows as 0:00:00. For 5025000 ms there
// are 5025 seconds, which gives 1:23:45. Hours are not padded or wrapped, so 25 hours reads
// 25:00:00.
std::string diroRewardsDuration(std::int64_t milliseconds) {
  const std::int64_t seconds = milliseconds < 1 ? 0 : milliseconds / 1000;
  char minutesAndSeconds[8];
  std::snprintf(minutesAndSeconds, sizeof minutesAndSeconds, "%02d:%02d", static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return std::to_string(seconds / 3600) + ":" + minutesAndSeconds;
}

DiroRewardsPortal::DiroRewardsPortal(DiroRewardsPortalInputs inputs, DiroRewardsClock::Options clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), inputs_(std::move(inputs)) {
  ui::setKey(*this, "rewards-portal");
  auto* area = Gtk::make_managed<dashboard::DiroDreamAreaTheme>("store-rewards");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");

  refresh_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh Rewards", "rewards-refresh");
  // The callback is looked up at the click, so a later update() can supply, replace or remove it.
  refresh_->signal_clicked().connect([this] {
    if (inputs_.refresh) inputs_.refresh();
  });
  Gtk::Button& information = dashboard::diroIconButton("dialog-information-symbolic", "Rewards information", "rewards-info");
  information.signal_clicked().connect(sound::DiroOsSoundControls::press(information, [this] {
    (void)ui::showAlertDialog(*this,
                              ui::AlertDialog{.title = "About Rewards",
                                              .message = kAboutText,
                                              .actions = {{.label = "Done", .key = "rewards-about-done"}},
                                              .scrollable = true},
                              ui::DialogOptions{.key = "rewards-about"});
  }));
  page->pack_start(ringsAppBar("Rewards", nullptr, {refresh_, &information}), Gtk::PACK_SHRINK);

  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_margin_start(16);
  column->set_margin_end(16);
  column->set_margin_top(16);
  column->set_margin_bottom(24);
  clock_ = Gtk::make_managed<DiroRewardsClock>(std::move(clock));
  ui::setKey(*clock_, "rewards-clock");
  column->pack_start(*clock_, Gtk::PACK_SHRINK);
  column->pack_start(ringsLabel("Golden slices: AM inside · PM outside", "diro-body-medium", "rewards-clock-legend", true),
                     Gtk::PACK_SHRINK);
  // addCard() returns the title label, not the value. It is kept because this card's title changes
  // with inputs_.active, while the other titles stay fixed.
  counting_ = &addCard(*column, "rewards-stat-counting", "Counting your time");
  status_ = &ringsLabel("", "diro-body-medium", "rewards-status");
  // Keeps show_all_children() from revealing an empty status line; showInputs() shows it once
  // there is a message.
  status_->set_no_show_all(true);
  column->pack_start(*status_, Gtk::PACK_SHRINK);
  addCard(*column, "rewards-stat-package", "Reward package");
  addCard(*column, "rewards-stat-interval", "Active-use interval");
  addCard(*column, "rewards-stat-progress", "Reward progress");
  addCard(*column, "rewards-stat-next", "Next package");
  addCard(*column, "rewards-stat-available", "Available Rings");
  addCard(*column, "rewards-stat-total", "Total Rings earned");
  auto* pair = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // Equal widths keep the two cards the same size whatever their texts.
  pair->set_homogeneous(true);
  addCard(*pair, "rewards-stat-offering", "Offering level");
  addCard(*pair, "rewards-stat-kaelo", "Kaelo Online");
  column->pack_start(*pair, Gtk::PACK_SHRINK);
  // The buttons get the addresses of the callback fields inside inputs_. update() assigns to that
  // same object, so the addresses stay valid while the callbacks behind them change.
  addDestination(*column, "rewards-open-inventory", "Inventory", "package-x-generic-symbolic", &inputs_.openInventory);
  addDestination(*column, "rewards-open-altar", "Offer to God", "emblem-favorite-symbolic", &inputs_.openAltar);
  addDestination(*column, "rewards-open-store", "Store", "view-grid-symbolic", &inputs_.openStore);

  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  ui::setKey(*scroller, "rewards-body");
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ui::DiroScrollBehavior::apply(*scroller);
  // Ownership passes from the unique pointer to the scroller: release() gives the column up and
  // manage() lets the container delete it.
  scroller->add(*Gtk::manage(column.release()));
  page->pack_start(dashboard::diroDashPageFrame(std::move(scroller)), Gtk::PACK_EXPAND_WIDGET);
  area->add(*page);
  pack_start(*area, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // These three values are fixed texts that showInputs() does not touch, so they are set once
  // after their cards exist.
  setValue("rewards-stat-package", "1,000,000 Rings");
  setValue("rewards-stat-interval", "90 minutes");
  setValue("rewards-stat-kaelo", "Not available yet");
  // Comes last because it uses refresh_, clock_, counting_, status_ and the registered labels,
  // which all have to be in place.
  showInputs();
}

DiroRewardsPortal::~DiroRewardsPortal() = default;

// The key names the card, and with "-label" and "-value" added its two labels. It also registers
// the value label for setValue(), so a second card with the same key would take over the updates
// of the first.
Gtk::Label& DiroRewardsPortal::addCard(Gtk::Box& column, const std::string& key, const std::string& label) {
  RingsCard card = ringsCard(Gtk::ORIENTATION_VERTICAL, 4, 14);
  ui::setKey(*card.card, key);
  card.card->set_size_request(-1, 76);
  card.content->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<MutedLabel>(label, "diro-body-small");
  ui::setKey(*title, key + "-label");
  card.content->pack_start(*title, Gtk::PACK_SHRINK);
  Gtk::Label& value = ringsLabel("", "diro-title-medium", key + "-value");
  card.content->pack_start(value, Gtk::PACK_SHRINK);
  values_[key] = &value;
  column.pack_start(*card.card, Gtk::PACK_SHRINK);
  return *title;
}

// The action pointer must not be null and must outlive the button. The function it points to may
// be empty.
Gtk::Button& DiroRewardsPortal::addDestination(Gtk::Box& column, const std::string& key, const std::string& label,
                                               const char* icon, std::function<void()>* action) {
  auto* button = Gtk::make_managed<TonalButton>();
  ui::setKey(*button, key);
  button->set_size_request(-1, 64);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_halign(Gtk::ALIGN_CENTER);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*row);
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [action] {
    // Calling an empty std::function would throw, so a destination without an action does nothing
    // when clicked.
    if (*action) (*action)();
  }));
  column.pack_start(*button, Gtk::PACK_SHRINK);
  return *button;
}

// A key that addCard() did not register makes at() throw instead of being passed over, so a
// misspelt key shows up on the first call.
void DiroRewardsPortal::setValue(const std::string& key, const std::string& value) {
  setTabularText(*values_.at(key), value, 600);
}

void DiroRewardsPortal::update(DiroRewardsPortalInputs inputs) {
  inputs_ = std::move(inputs);
  showInputs();
}

// Writes each input that can change, whatever its previous value, so no difference between old and
// new inputs has to be tracked.
void DiroRewardsPortal::showInputs() {
  const DiroRewardsPortalSnapshot& s = inputs_.snapshot;
  // Refreshing is offered only when a callback exists and no refresh is already running.
  refresh_->set_sensitive(!inputs_.refreshing && static_cast<bool>(inputs_.refresh));
  clock_->setUsage(s.activeMilliseconds, s.goalMilliseconds, inputs_.intervals);
  counting_->set_text(inputs_.active ? "Counting your time" : "Listening for your next click");
  setValue("rewards-stat-counting", diroRewardsDuration(s.activeMilliseconds) + " toward next package");
  if (inputs_.statusMessage) {
    status_->set_text(*inputs_.statusMessage);
    status_->show();
  } else {
    status_->hide();
  }
  setValue("rewards-stat-progress", "Level " + diroRewardsNumber(s.rewardLevel) + " of " + diroRewardsNumber(s.maxRewardLevel));
  // Below the top level the remainder is goal minus active time: 5400000 less 4000000 ms leaves
  // 0:23:20. If the active time passes the goal, the negative remainder shows as 0:00:00.
  setValue("rewards-stat-next", s.rewardLevel < s.maxRewardLevel
                                    ? diroRewardsDuration(s.goalMilliseconds - s.activeMilliseconds) + " remaining"
                                    : "Maximum reward level reached");
  setValue("rewards-stat-available", diroRewardsNumber(s.ringCount));
  // An absent total is told apart from zero: zero earned shows as 0, and only a missing value
  // gives the text.
  setValue("rewards-stat-total", s.totalRingsEarned ? diroRewardsNumber(*s.totalRingsEarned) : "Not available yet");
  setValue("rewards-stat-offering", std::to_string(s.altarLevel));
}

}  // namespace diro::rings::pages
