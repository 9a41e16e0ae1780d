/*
 * Shows one room as a title, its address diagram and a status card. A room opened with a Dirav
 * record gets the record's boundary card, with a way to forget it; otherwise the card says that no
 * file is associated.
 */
#include "doorways_pages.h"

namespace diro::desktop::doorways {

// The forget action is kept just for a room with a record. The test reads record_, as the
// parameter has been moved from by then.
RoomPage::RoomPage(DiroDoorwaysMatrix matrix, DiroDoorwaysDoor door, std::optional<DiroDoorwaysDiravRecord> record,
                   DiroNativeDoorwaysIntegration, std::function<void(Gtk::Widget&)> onForget, PageActions actions)
    : DoorwaysPage("native-doorways-room", "native-doorways-room-list", std::move(actions)),
      matrix_(std::move(matrix)),
      door_(std::move(door)),
      record_(std::move(record)),
      onForget_(record_ ? std::move(onForget) : nullptr) {
  start(3);
}

std::unique_ptr<Gtk::Widget> RoomPage::buildSection(int index) {
  const DiroDoorwaysCoordinate& at = door_.coordinate;
  switch (index) {
    case 0:
      return doorwaysTitle(look(), record_ ? "DIRAV ROOM" : upperCase(diroDoorwaysPlaceName(matrix_.space())),
                           "Room " + std::to_string(at.room), at.label());
    case 1:
      return addressDiagram(look(), at.sector, at.wing, at.hallway, at.door);
    default:
      if (!record_) {
        return flatStatusCard(look(), "Room is ready",
                              {"No Dirav file is associated with this room in this session.",
                               "No cloud, GPS, or storage result is being claimed."},
                              "native-doorways-room-status");
      }
      std::function<void()> forget;
      // Wrapped so that the card can call it without arguments while the callback still receives
      // this page, whose route it closes.
      if (onForget_) forget = [this] { onForget_(*this); };
      return diravRoomBoundaryCard(look(), *record_, forget);
  }
}

}  // namespace diro::desktop::doorways
