#pragma once

// DiroNativeVeshWorld ("Orvonix World"): the messenger's directory of members by general area
// (world directory, then location cluster, then member, then a private message). No directory
// adapter is connected here: the page shows its views, keeps what the user types in memory only
// and answers each action that would need the backend with a notice saying what is missing. It
// reads and writes nothing outside itself.
//
// Views: the directory (the start, and where back leads from the others; back there closes the
// page), the settings ("My World Location", behind the location button) and the view of one
// cluster. Each view is one scrolling list whose drag hides the keyboard; the directory's keeps
// its scroll position while the page lives.

#include <diro/platform/listener_list.h>
#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
class TextField;
class CountListModel;
}  // namespace diro::ui

namespace diro::cloud::pages {

// One location cluster of the directory.
struct DiroWorldCluster {
  std::string id;
  std::string name;
  bool operator==(const DiroWorldCluster&) const = default;
};

class DiroNativeVeshWorld : public Gtk::Box {
 public:
  enum class View { directory, settings, cluster };

  explicit DiroNativeVeshWorld(std::vector<DiroWorldCluster> clusters = {});
  ~DiroNativeVeshWorld() override;

  View view() const { return view_; }
  const std::optional<std::string>& status() const { return status_; }
  bool visibility() const { return visibility_; }
  const std::vector<DiroWorldCluster>& clusters() const { return clusters_; }

  // The page's back (the scaffold's and the system's) and home.
  void back();
  void home();

 private:
  class ViewList;

  void build();
  std::unique_ptr<Gtk::Widget> buildDirectoryItems();
  std::unique_ptr<Gtk::Widget> buildSettingsItems();
  std::unique_ptr<Gtk::Widget> buildClusterItems();
  std::unique_ptr<Gtk::Widget> clusterRow(int index);
  void show(View view);
  void setStatus(std::optional<std::string> status);
  void openCluster(const DiroWorldCluster& cluster);

  std::vector<DiroWorldCluster> clusters_;
  View view_ = View::directory;
  std::optional<DiroWorldCluster> selected_;
  bool visibility_ = false;
  std::optional<std::string> status_;

  platform::TextEditingController postalCode_;
  platform::TextEditingController city_;
  platform::TextEditingController region_;
  platform::TextEditingController country_{"United States"};

  Gtk::Stack* views_ = nullptr;
  std::unique_ptr<ui::CountListModel> rows_;
  std::unique_ptr<ui::CountListModel> noRows_;
  // The directory, settings and cluster views, in that order.
  std::vector<std::unique_ptr<ViewList>> lists_;
  platform::Subscription anchoring_;
};

}  // namespace diro::cloud::pages
