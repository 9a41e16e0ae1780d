#pragma once

// DiroNativeBoost: the Boost program, a menu of productivity tools, each opened in place as its
// tool page, and the nine-phase reports as their report pages. The plain edition lists ten tools
// under "Boost"; the Ostrel edition eleven items under "Ostrel Boost", with the assistant's
// names and information texts (Ostrel Ministry among them). It may start on a route (the menu's
// back then leaves the program at once) or as the ministry report.
//
// Every page the user visits stays alive off screen, one workspace per tool, so a tool keeps its
// request, reply and conversation while the user goes back to the menu and returns, until the
// program closes. Only the page shown answers the system back gesture: a tool goes back to the
// menu it was opened from, the menu (or a program opened on a route) leaves the program.
//
//   auto boost = std::make_unique<DiroNativeBoost>(DiroNativeBoostOptions{
//       .onBack = back, .onHome = home, .initialRoute = DiroNativeBoostRoute::raruz,
//       .ostrel = true, .adapters = adapters});

#include <diro/boost/boost_menu_items.h>
#include <diro/boost/native_adapters.h>
#include <diro/boost/productivity_notebook.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::boost {

struct DiroNativeBoostOptions {
  std::function<void()> onBack;
  std::function<void()> onHome;
  std::optional<DiroNativeBoostRoute> initialRoute;
  bool ministry = false;
  bool ostrel = false;
  DiroNativeBoostMissionInputAdapters adapters;
};

class DiroNativeBoost : public Gtk::Box {
 public:
  explicit DiroNativeBoost(DiroNativeBoostOptions options);
  ~DiroNativeBoost() override;

  // "menu", a route's id or "ministry": the workspace shown.
  std::string workspace() const;
  // The workspaces built so far, in the order of their first visit.
  const std::vector<std::string>& visited() const { return visited_; }

 private:
  void show();
  std::unique_ptr<Gtk::Widget> buildCurrent();
  std::unique_ptr<Gtk::Widget> menu();
  void open(const DiroOstrelBoostItem& item);
  void back();

  DiroNativeBoostOptions options_;
  std::optional<DiroNativeBoostRoute> route_;
  bool ministry_ = false;
  // None when the notebook cannot be opened: saves fail and the sheets say so.
  std::optional<DiroProductivityNotebookStore> notebook_;
  Gtk::Stack workspaces_;
  std::vector<std::string> visited_;
};

}  // namespace diro::boost
