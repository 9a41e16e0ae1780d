#pragma once

// The pages Zozada Vivo opens and shows: the node editor (pops with the node renamed; a blank
// title does nothing), the saved maps of the session (pops with the map tapped; deleting goes
// through the program's own list), and the public library, which no adapter serves.

#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/programs/zozazi_maps.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

class ZozaziNodeEditorPage : public Gtk::Box {
 public:
  ZozaziNodeEditorPage(DiroZozaziMapNode node, std::function<void()> onHome);
  ~ZozaziNodeEditorPage() override;

 private:
  void save();
  void describe();

  DiroZozaziMapNode node_;
  platform::TextEditingController title_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
};

class SavedZozaziMapsPage : public Gtk::Box {
 public:
  SavedZozaziMapsPage(std::vector<DiroPersonalZozaziMap> maps, std::function<void(const std::string& id)> deleteMap,
                      std::function<void()> onHome);
  ~SavedZozaziMapsPage() override;

 private:
  void remove(const std::string& id);
  void describe();

  std::vector<DiroPersonalZozaziMap> maps_;
  std::function<void(const std::string&)> deleteMap_;
  std::string status_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  platform::Lifetime lifetime_;
};

// The public library's list, made again each time the public view is shown.
class PublicZozaziMapsLibrary : public Gtk::Box {
 public:
  PublicZozaziMapsLibrary(DiroZozaziMapsAdapters adapters, std::function<void()> onHome);
  ~PublicZozaziMapsLibrary() override;

  // Builds the rows in the program page's look.
  void describe(const struct ProgramLook& look);

 private:
  std::string status_;
  ProgramList* list_ = nullptr;
};

}  // namespace diro::programs
