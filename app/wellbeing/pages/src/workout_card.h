#pragma once

// WorkoutCard: the card of one workout item. It is built once per item and follows every
// change in place (update), so the set bar under a finger is never replaced between a press
// and its release, and the bar and count move on from what they showed.

#include <diro/ui/decorated_box.h>
#include <diro/ui/frame_source.h>
#include <diro/wellbeing/workout_item.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace diro::wellbeing {

class CompleteSetBar;
class SetCountText;

struct WorkoutCardActions {
  std::function<void()> complete;
  std::function<void()> undo;
  std::function<void()> instructions;  // null when the catalogue has no such exercise
  std::function<void()> edit;          // likewise
  std::function<void()> remove;
};

class WorkoutCard : public ui::DecoratedBox {
 public:
  // `context` gives the theme and the appearance; `barHeight` as the text scale asks.
  WorkoutCard(const Gtk::Widget& context, const DiroWorkoutItem& item, const std::string& displayName,
              WorkoutCardActions actions, int barHeight, ui::FrameSource& frames);
  ~WorkoutCard() override;

  // Runs when the card goes (its row left the list).
  void setGone(std::function<void()> gone) { gone_ = std::move(gone); }

  // Shows the item as it is now; `pending`: set updates are queued; `workoutComplete`: every
  // item is complete.
  void update(const DiroWorkoutItem& item, bool pending, bool workoutComplete);

 private:
  const Gtk::Widget& context_;
  std::string displayName_;
  WorkoutCardActions actions_;
  std::function<void()> gone_;
  Gtk::Label* progress_ = nullptr;
  Gtk::Button* info_ = nullptr;
  Gtk::Button* edit_ = nullptr;
  Gtk::Button* remove_ = nullptr;
  CompleteSetBar* bar_ = nullptr;
  SetCountText* count_ = nullptr;
  Gtk::Button* undo_ = nullptr;
};

}  // namespace diro::wellbeing
