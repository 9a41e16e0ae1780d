#pragma once

// DiroPrayerSharePicker: the searchable list of the 155 prayers; "Place in message" closes
// the page with that prayer's text as stored (with its final line break).

#include <diro/messenger/pages/vesh_kit.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

namespace diro::messenger {

class DiroPrayerSharePicker : public Gtk::Box {
 public:
  DiroPrayerSharePicker();
  ~DiroPrayerSharePicker() override;

  const std::vector<int>& shown() const { return shown_; }

 private:
  void build();
  void setQuery(const std::string& query);
  std::unique_ptr<Gtk::Widget> card(int row);

  platform::TextEditingController search_;
  std::vector<int> shown_;
  ui::CountListModel model_;
  Gtk::Label* count_ = nullptr;
  Gtk::Widget* none_ = nullptr;
  std::unique_ptr<ui::ListView> list_;
  VeshRoyalScaffold* scaffold_ = nullptr;
  bool built_ = false;
  platform::Subscription anchoring_;
};

}  // namespace diro::messenger
