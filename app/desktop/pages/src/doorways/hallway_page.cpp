/*
 * Walks through the doors of one hallway and from hallway to hallway. The position is
 * hallwayNumber_ with a zero-based selectedDoorIndex_, and facingOrigin_ reverses what previous
 * and next mean for doors. The buttons change these fields and ask for a rebuild, after which
 * buildSection() draws every section from them. Doors and diagram labels are cached, each remade
 * when the values it was made from differ. Font and text size changes also end in a rebuild.
 */
#include "doorways_pages.h"

#include <diro/page_services/text_size.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>

#include <atkmm/object.h>
#include <gtkmm/settings.h>

#include <algorithm>

namespace diro::desktop::doorways {
namespace {

constexpr int kSections = 7;  // title, diagram, status, door steps, open, turn, hall steps

}  // namespace

HallwayPage::HallwayPage(DiroDoorwaysMatrix matrix, const DiroDoorwaysCoordinate& start, PageActions actions,
                         std::function<void(Gtk::Widget&, const DiroDoorwaysDoor&)> onOpenDoor)
    : DoorwaysPage("native-doorways-hallway", "native-doorways-hallway-list", std::move(actions)),
      matrix_(std::move(matrix)),
      onOpenDoor_(std::move(onOpenDoor)) {
  // GTK says "the system fonts changed" through its font setting.
  if (Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default())
    fontWatch_ = settings->property_gtk_font_name().signal_changed().connect([this] { fontsChanged(); });
  // Must come before the door index is set, because doors() reads hallwayNumber_. The clamp needs
  // at least one mapped hallway, as std::clamp requires ordered bounds.
  hallwayNumber_ = std::clamp<std::int64_t>(start.globalHallway(), 1, matrix_.mappedHallways());
  // Door numbers count from 1 and indexes from 0. With 21 doors, door 21 gives index 20, and a
  // door of 0 or 30 ends at index 0 or 20. The hallway must have at least one door, or the upper
  // bound would be -1.
  selectedDoorIndex_ = std::clamp<int>(static_cast<int>(start.door) - 1, 0, static_cast<int>(doors()->size()) - 1);
  // The diagram's words follow the text size in scope.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this);
    textSize_ = size ? size->listen([this] { rebuild(); }) : platform::Subscription();
  });
  // The constructor's parameter hides the method of the same name, hence the explicit this.
  this->start(kSections);
}

HallwayPage::~HallwayPage() {
  // The settings object outlives the page and the lambda holds a plain this, which sigc++ does not
  // track, so the connection has to be cut by hand.
  fontWatch_.disconnect();
  labels_.reset();
}

const DoorList& HallwayPage::doors() {
  // Hallway numbers start at 1, so the initial 0 forces the first load. A new hallway gets a new
  // vector, and holders of the old pointer keep an unchanged list.
  if (cachedHallway_ != hallwayNumber_) {
    cachedDoors_ = std::make_shared<const std::vector<DiroDoorwaysDoor>>(matrix_.doorsForHallway(hallwayNumber_));
    cachedHallway_ = hallwayNumber_;
  }
  return cachedDoors_;
}

std::shared_ptr<const HallwayLabelLayout> HallwayPage::hallwayLabels(double textScale) {
  // The generation number stands for the fonts: after a font change the scale may still be 1.0,
  // but the raised number makes the cached layout stale.
  if (labels_ && labels_->textScale() == textScale && labels_->fontsGeneration() == fontsGeneration_) return labels_;
  labels_ = std::make_shared<const HallwayLabelLayout>(*this, textScale, fontsGeneration_);
  return labels_;
}

double HallwayPage::textScale() const {
  page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this);
  return size ? size->value() : 1.0;
}

void HallwayPage::changeHallway(int delta) {
  const std::int64_t target = std::clamp<std::int64_t>(hallwayNumber_ + delta, 1, matrix_.mappedHallways());
  // At either end the clamp gives back the current number, so the selected door is kept and
  // nothing is rebuilt.
  if (target == hallwayNumber_) return;
  hallwayNumber_ = target;
  // The old index belongs to the previous hallway's list and might not fit the new one.
  selectedDoorIndex_ = 0;
  rebuild();
}

void HallwayPage::selectRelative(int delta) {
  // Facing the origin, "Next" walks towards lower indexes: from index 5, a delta of +1 leads to 4.
  const int step = facingOrigin_ ? -delta : delta;
  selectedDoorIndex_ = std::clamp(selectedDoorIndex_ + step, 0, static_cast<int>(doors()->size()) - 1);
  rebuild();
}

void HallwayPage::fontsChanged() {
  ++fontsGeneration_;
  rebuild();
}

std::unique_ptr<Gtk::Widget> HallwayPage::buildSection(int index) {
  const DoorList& list = doors();
  const DiroDoorwaysDoor& door = (*list)[static_cast<std::size_t>(selectedDoorIndex_)];
  const int last = static_cast<int>(list->size()) - 1;
  const bool first = selectedDoorIndex_ == 0;
  const bool atEnd = selectedDoorIndex_ == last;
  switch (index) {
    case 0:
      return doorwaysTitle(look(), upperCase(diroDoorwaysPlaceName(matrix_.space())),
                           "Hallway " + std::to_string(hallwayNumber_),
                           facingOrigin_ ? "Facing the origin. Calibrated points remain fixed."
                                         : "Facing forward through 21 calibrated doors.");
    case 1: {
      auto diagram = std::make_unique<HallwayDiagram>();
      ui::setKey(*diagram, "native-doorways-hallway-diagram");
      diagram->setPicture(list, door.number, hallwayLabels(textScale()));
      // The diagram's words are drawn, not child labels, so assistive technology gets them through
      // this name. The position is a fraction: 0.119 is given as 11.9 percent.
      if (Glib::RefPtr<Atk::Object> accessible = diagram->get_accessible())
        accessible->set_name("Flat hallway diagram. Door " + std::to_string(door.number) + " selected at " +
                             fixedDecimals(door.position * 100, 1) + " percent.");
      return doorwaysArt(look().palette, std::move(diagram));
    }
    case 2:
      return flatStatusCard(look(),
                            "Door " + std::to_string(door.number) + " \u2022 " +
                                (door.side == DiroDoorSide::left ? "Left" : "Right"),
                            {door.coordinate.label(),
                             "Calibrated point " + fixedDecimals(door.position * DiroDoorwaysMatrix::kWalkSeconds, 2) +
                                 "s / 13.20s"},
                            "native-doorways-door-status");
    case 3: {
      std::function<void()> previous;
      std::function<void()> next;
      // A step that would leave the hallway stays empty, which disables its button. Facing the
      // origin at the last door, "Previous" would go past the end, so only "Next" works. With a
      // single door both are disabled in either direction.
      if (!((first && !facingOrigin_) || (atEnd && facingOrigin_))) previous = [this] { selectRelative(-1); };
      if (!((atEnd && !facingOrigin_) || (first && facingOrigin_))) next = [this] { selectRelative(+1); };
      return sideBySide(
          {&doorwaysButton(look(), ButtonKind::outlined, "Previous", "native-doorways-previous-door", previous),
           &doorwaysButton(look(), ButtonKind::outlined, "Next", "native-doorways-next-door", next)});
    }
    case 4:
      // The handler copies the door, because the cached list the reference points into is replaced
      // when the hallway changes.
      return asSection(doorwaysButton(look(), ButtonKind::filled, "Open Door " + std::to_string(door.number),
                                      "native-doorways-open-door",
                                      [this, door] { onOpenDoor_(*this, door); }, "go-next-symbolic"));
    case 5:
      return asSection(doorwaysButton(look(), ButtonKind::text, facingOrigin_ ? "Face Forward" : "Turn Around",
                                      "native-doorways-turn-around",
                                      [this] {
                                        // The selected door stays; only the direction of the door
                                        // steps and the wording change.
                                        facingOrigin_ = !facingOrigin_;
                                        rebuild();
                                      },
                                      "object-flip-horizontal-symbolic"));
    default: {
      std::function<void()> previousHall;
      std::function<void()> nextHall;
      // Hall steps ignore the facing direction, and these limits match the clamp in
      // changeHallway().
      if (hallwayNumber_ >= 2) previousHall = [this] { changeHallway(-1); };
      if (hallwayNumber_ < matrix_.mappedHallways()) nextHall = [this] { changeHallway(+1); };
      return sideBySide(
          {&doorwaysButton(look(), ButtonKind::text, "Previous Hall", "native-doorways-previous-hallway", previousHall),
           &doorwaysButton(look(), ButtonKind::text, "Next Hall", "native-doorways-next-hallway", nextHall)});
    }
  }
}

}  // namespace diro::desktop::doorways
