/*
 * Builds the card of one workout item and keeps it in step with that item. The constructor stacks
 * a title row, a progress row, the set bar and a count row in one column, keeps pointers to the
 * widgets that change later, and ends with a call of update, so the first look and the later ones
 * come from the same code. The item itself is not stored: the caller passes it to update again
 * after a change. Presses leave the card through the given actions, and the destructor reports
 * through the gone callback.
 */
#include "workout_card.h"

#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>
#include <diro/wellbeing/pages/fitness_texts.h>

#include <atkmm/object.h>
#include <gtkmm/overlay.h>

#include "complete_set_bar.h"
#include "fitness_parts.h"

namespace diro::wellbeing {

namespace {

// The share of sets still to do, so the bar runs down as sets are completed: 1 of 3 done gives
// 2/3, and 3 of 3 gives 0. An item with no sets also gives 0, which keeps the division away from
// zero.
double remainingShare(const DiroWorkoutItem& item) {
  return item.sets() >= 1 ? static_cast<double>(item.sets() - item.completedSets()) / static_cast<double>(item.sets()) : 0;
}

std::string countText(const DiroWorkoutItem& item) {
  return std::to_string(item.completedSets()) + " / " + std::to_string(item.sets()) + " sets complete";
}

// The set named is the next one to do, hence the + 1: with 1 of 3 done it reads "Set 2 of 3". The
// completed case has to come first, or an item with 3 of 3 done would read "Set 4 of 3".
std::string progressText(const DiroWorkoutItem& item) {
  if (item.completed()) return std::to_string(item.sets()) + " sets complete · " + prescriptionText(item.prescription());
  return "Set " + std::to_string(item.completedSets() + 1) + " of " + std::to_string(item.sets()) + " · " +
         prescriptionText(item.prescription());
}

}  // namespace

// `context` is kept as a reference and read again in every update, so it must outlive the card.
WorkoutCard::WorkoutCard(const Gtk::Widget& context, const DiroWorkoutItem& item, const std::string& displayName,
                         WorkoutCardActions actions, int barHeight, ui::FrameSource& frames)
    : ui::DecoratedBox(ui::BoxDecoration::ofCard(ui::Theme::of(context).card)),
      context_(context),
      displayName_(displayName),
      actions_(std::move(actions)) {
  const std::string& id = item.exerciseId();
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->set_border_width(12);

  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Label& title = parts::text("");
  // The weight needs markup, so the name is escaped first; a raw "&" or "<" in it would make the
  // markup invalid.
  title.set_markup("<span weight=\"600\">" + Glib::Markup::escape_text(displayName) + "</span>");
  title.get_style_context()->add_class("diro-title-medium");
  title.set_valign(Gtk::ALIGN_CENTER);
  top->pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  info_ = &parts::iconButton(context, "dialog-information-symbolic", "How to do " + displayName, "fitness-how-to-" + id, false);
  // The action may be null here. update keeps the button insensitive in that case, so a press does
  // not reach it.
  parts::onPress(*info_, actions_.instructions);
  top->pack_start(*info_, Gtk::PACK_SHRINK);
  column->pack_start(*top, Gtk::PACK_SHRINK);

  auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  progress_ = &parts::text("");
  ui::setKey(*progress_, "fitness-set-progress-" + id);
  progress_->set_valign(Gtk::ALIGN_CENTER);
  middle->pack_start(*progress_, Gtk::PACK_EXPAND_WIDGET);
  edit_ = &parts::iconButton(context, "document-edit-symbolic", "Edit exercise", "fitness-edit-" + id, false);
  parts::onPress(*edit_, actions_.edit);
  middle->pack_start(*edit_, Gtk::PACK_SHRINK);
  remove_ = &parts::iconButton(context, "user-trash-symbolic", "Remove exercise", "fitness-remove-" + id, false);
  parts::onPress(*remove_, actions_.remove);
  middle->pack_start(*remove_, Gtk::PACK_SHRINK);
  column->pack_start(*middle, Gtk::PACK_SHRINK);

  // The bar starts at the item's present share, so the update at the end of the constructor gives
  // it the target it already has.
  bar_ = Gtk::make_managed<CompleteSetBar>(context, id, remainingShare(item), barHeight, frames);
  bar_->set_margin_top(8);
  bar_->set_margin_bottom(4);
  if (auto accessible = bar_->get_accessible()) accessible->set_name("Complete set for " + displayName);
  // Clicks count only while the item is not complete; the bar is disabled then anyway.
  parts::onPress(*bar_, [this] { actions_.complete(); });
  column->pack_start(*bar_, Gtk::PACK_SHRINK);

  auto* countArea = Gtk::make_managed<Gtk::Overlay>();
  // The minimum height is set on the area itself, because the undo button is an overlay child and
  // may be hidden; the card keeps its height when the button comes and goes.
  countArea->set_size_request(-1, 48);
  count_ = Gtk::make_managed<SetCountText>(countText(item), frames);
  ui::setKey(*count_, "fitness-set-count-" + id);
  countArea->add(*count_);
  undo_ = Gtk::make_managed<Gtk::Button>();
  undo_->set_image(parts::buttonIcon("edit-undo-symbolic"));
  undo_->get_style_context()->add_class("diro-icon");
  undo_->set_tooltip_text("Undo one set for " + displayName);
  if (auto accessible = undo_->get_accessible()) accessible->set_name("Undo one set for " + displayName);
  ui::setKey(*undo_, "fitness-undo-set-" + id);
  undo_->set_halign(Gtk::ALIGN_END);
  undo_->set_valign(Gtk::ALIGN_CENTER);
  // A show_all on a parent would otherwise reveal the button at zero completed sets; update
  // decides its visibility.
  undo_->set_no_show_all(true);
  parts::onPress(*undo_, [this] { actions_.undo(); });
  countArea->add_overlay(*undo_);
  column->pack_start(*countArea, Gtk::PACK_SHRINK);
  add(*column);
  set_margin_bottom(12);
  // The two flags are not known here. The page calls update again with the real ones right after
  // it has built the card.
  update(item, false, false);
}

WorkoutCard::~WorkoutCard() {
  // The callback stays empty until setGone is called, and calling an empty std::function throws,
  // which in a destructor would end the program.
  if (gone_) gone_();
}

void WorkoutCard::update(const DiroWorkoutItem& item, bool pending, bool workoutComplete) {
  const ui::ThemeData& theme = ui::Theme::of(context_);
  // The decoration starts from the plain card each time, so the highlight of a complete workout
  // goes away again after an undo.
  ui::BoxDecoration decoration = ui::BoxDecoration::ofCard(theme.card);
  if (workoutComplete) decoration.color = theme.colorScheme.primaryContainer;
  setDecoration(decoration);
  progress_->set_text(progressText(item));
  // Queued set updates hold back the instructions, edit and remove, while the bar and undo stay
  // usable so that further taps can join the queue.
  info_->set_sensitive(!pending && actions_.instructions);
  edit_->set_sensitive(!pending && actions_.edit);
  remove_->set_sensitive(!pending);
  bar_->set_sensitive(!item.completed());
  bar_->fill().moveTo(remainingShare(item));
  if (auto accessible = bar_->get_accessible()) {
    accessible->set_description(std::to_string(item.completedSets()) + " of " + std::to_string(item.sets()) + " sets complete");
  }
  count_->show(countText(item));
  undo_->set_visible(item.completedSets() > 0);
}

}  // namespace diro::wellbeing
