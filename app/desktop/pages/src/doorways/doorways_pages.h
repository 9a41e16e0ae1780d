#pragma once

// The pages the doorways program pushes. Each is a DoorwaysPage built from values it keeps
// while it is open, with the actions the program wires to the next page.

#include "doorways_art.h"
#include "doorways_page.h"

#include <diro/desktop/pages/doorways/native_doorways.h>

#include <optional>

namespace diro::desktop::doorways {

// Sector, wing and hallway of one space, each kept inside what the space holds.
class MapPage : public DoorwaysPage {
 public:
  MapPage(DiroDoorwaysMatrix matrix, PageActions actions,
          std::function<void(Gtk::Widget&, const DiroDoorwaysCoordinate&)> onEnterHallway);

  std::int64_t maxWingForSector() const;
  std::int64_t maxHallwayForWing() const;
  void setSector(std::int64_t value);
  void setWing(std::int64_t value);
  void setHallway(std::int64_t value);

 private:
  std::unique_ptr<Gtk::Widget> buildSection(int index) override;

  DiroDoorwaysMatrix matrix_;
  std::function<void(Gtk::Widget&, const DiroDoorwaysCoordinate&)> onEnterHallway_;
  std::int64_t sector_ = 1;
  std::int64_t wing_ = 1;
  std::int64_t hallway_ = 1;
};

// The doors of one hallway as a diagram, stepped through door by door and hall by hall.
class HallwayPage : public DoorwaysPage {
 public:
  HallwayPage(DiroDoorwaysMatrix matrix, const DiroDoorwaysCoordinate& start, PageActions actions,
              std::function<void(Gtk::Widget&, const DiroDoorwaysDoor&)> onOpenDoor);
  ~HallwayPage() override;

  std::int64_t hallwayNumber() const { return hallwayNumber_; }
  int selectedDoorIndex() const { return selectedDoorIndex_; }
  const DoorList& doors();
  // The diagram's words for `textScale` in the current fonts, made again only when either changed.
  std::shared_ptr<const HallwayLabelLayout> hallwayLabels(double textScale);

 private:
  std::unique_ptr<Gtk::Widget> buildSection(int index) override;
  void changeHallway(int delta);
  void selectRelative(int delta);
  void fontsChanged();
  double textScale() const;

  DiroDoorwaysMatrix matrix_;
  std::function<void(Gtk::Widget&, const DiroDoorwaysDoor&)> onOpenDoor_;
  std::int64_t hallwayNumber_ = 1;
  int selectedDoorIndex_ = 0;
  bool facingOrigin_ = false;
  int fontsGeneration_ = 0;
  std::shared_ptr<const HallwayLabelLayout> labels_;
  std::int64_t cachedHallway_ = 0;  // none yet
  DoorList cachedDoors_ = std::make_shared<const std::vector<DiroDoorwaysDoor>>();
  sigc::connection fontWatch_;
  platform::Subscription textSize_;
  platform::Subscription anchoring_;
};

class DoorPage : public DoorwaysPage {
 public:
  DoorPage(DiroDoorwaysDoor door, PageActions actions, std::function<void(Gtk::Widget&)> onEnterRoom);

 private:
  std::unique_ptr<Gtk::Widget> buildSection(int index) override;
  DiroDoorwaysDoor door_;
  std::function<void(Gtk::Widget&)> onEnterRoom_;
};

class RoomPage : public DoorwaysPage {
 public:
  // `onForget` comes only together with a record.
  RoomPage(DiroDoorwaysMatrix matrix, DiroDoorwaysDoor door, std::optional<DiroDoorwaysDiravRecord> record,
           DiroNativeDoorwaysIntegration integration, std::function<void(Gtk::Widget&)> onForget,
           PageActions actions);

 private:
  std::unique_ptr<Gtk::Widget> buildSection(int index) override;
  DiroDoorwaysMatrix matrix_;
  DiroDoorwaysDoor door_;
  std::optional<DiroDoorwaysDiravRecord> record_;
  std::function<void(Gtk::Widget&)> onForget_;
};

class DiravPage : public DoorwaysPage {
 public:
  using RecordAction = std::function<void(Gtk::Widget&, const DiroDoorwaysDiravRecord&)>;
  DiravPage(DiroDoorwaysMatrix matrix, DiroNativeDoorwaysIntegration integration,
            std::vector<DiroDoorwaysDiravRecord> records, RecordAction onPrepared, RecordAction onOpen,
            PageActions actions);
  ~DiravPage() override;

  void prepareOrLock();
  DiroDoorwaysCoordinate localCoordinate(const std::string& label) const;
  std::vector<DiroDoorwaysDiravRecord> records() const;

 private:
  std::unique_ptr<Gtk::Widget> buildSection(int index) override;
  void lookChanged() override;
  int sectionCount() const;

  DiroDoorwaysMatrix matrix_;
  std::vector<DiroDoorwaysDiravRecord> given_;
  RecordAction onPrepared_;
  RecordAction onOpen_;
  bool singleDirav_ = false;
  bool doubleDirav_ = false;
  std::optional<std::string> status_;
  std::optional<DiroDoorwaysDiravRecord> localRecord_;
  struct Header;
  std::unique_ptr<Header> header_;
};

class GodSpeedPage : public DoorwaysPage {
 public:
  enum class Target { citadel, mansion, university };
  enum class Mode { cruise, hyperspeed, godspeed };
  struct Destinations {
    std::function<void(Gtk::Widget&)> citadel;
    std::function<void(Gtk::Widget&)> mansion;
    std::function<void(Gtk::Widget&)> university;
  };
  GodSpeedPage(PageActions actions, Destinations destinations);

  void enter();

 private:
  std::unique_ptr<Gtk::Widget> buildSection(int index) override;
  Destinations destinations_;
  Target target_ = Target::citadel;
  Mode mode_ = Mode::cruise;
};

// "_GodSpeedTarget.citadel", "_GodSpeedMode.cruise": an enumeration's text form.
std::string toString(GodSpeedPage::Target target);
std::string toString(GodSpeedPage::Mode mode);

}  // namespace diro::desktop::doorways
