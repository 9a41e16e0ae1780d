#pragma once

// DiroCanonicalZozaziMaps: the profile program "zozada-vivo". The personal view is a studio in
// which the user grows a "Mind Map" of connected nodes, saves it into the session's list and
// loads it again; the public view is the library of shared maps. Its bundle is always empty: no
// personal-map storage, public library or fusion is connected, every map lives only while the
// page is open, and those actions say they are not connected.
//
// Keys: "zozada-vivo-body", "zozada-vivo-personal", "zozada-vivo-public",
// "zozada-vivo-personal-list", "zozada-vivo-new", "zozada-vivo-save", "zozada-vivo-saved",
// "zozada-vivo-fuse", "zozada-vivo-status", "zozada-vivo-node-count", each node
// "zozazi-map-node-<id>" with "zozazi-map-node-<id>-title" and "zozazi-map-add-child-<id>";
// the node editor "personal-node-editor-list", "personal-node-title", "personal-node-save"; the
// saved maps "saved-zozada-vivo-list", "saved-zozada-vivo-status", "saved-zozazi-map-<id>" with
// its "-delete", "saved-zozada-vivo-empty"; the library "public-zozada-vivo-list",
// "public-zozada-vivo-new", "public-zozada-vivo-status", "public-zozada-vivo-empty".

#include <diro/platform/lifetime.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/programs/zozazi_maps.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>

namespace diro::programs {

class CanonicalPage;
class ProgramList;
struct ProgramLook;

class DiroCanonicalZozaziMaps : public Gtk::Box {
 public:
  DiroCanonicalZozaziMaps(std::function<void()> onBack, std::function<void()> onHome, DiroZozaziMapsAdapters adapters);
  ~DiroCanonicalZozaziMaps() override;

  const DiroZozaziStudio& studio() const { return studio_; }
  bool showsPublic() const { return public_; }

 private:
  void show(bool publicView);
  void editNode(const DiroZozaziMapNode& node);
  void openSavedMaps();
  void describe();
  void describeSwitch(const ProgramLook& look);

  DiroZozaziMapsAdapters adapters_;
  std::function<void()> onHome_;
  DiroZozaziStudio studio_;
  bool public_ = false;
  Gtk::Box* switchSlot_ = nullptr;
  Gtk::Box* viewSlot_ = nullptr;
  ProgramList* personal_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::programs
