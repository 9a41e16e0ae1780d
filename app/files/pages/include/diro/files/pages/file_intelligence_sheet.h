#pragma once

// The "Ask Vezov" sheet: finds files and folders by name below one folder
// (DiroLocalFileIntelligence) and hands the chosen one back. The query field
// ("orbs-intelligence-query") has the focus at once, searches on the keyboard's search action,
// and lets the focus go on a tap outside it; the "Search this Orbit" button
// ("orbs-intelligence-search") searches with the press sound. Results are rows
// "orbs-intelligence-result-" + path (a finger's drag hides the keyboard); a tap closes the sheet,
// then calls `onSelected`. Each search replaces the one shown; an earlier one runs on and its
// outcome is ignored. The sheet stands 18 pixels above the on-screen keyboard.
//
// The orb directory view and the cloud file picker open it:
//
//   showDiroFileIntelligenceSheet(*this, folder, [this](const DiroFileSearchResult& found) { reveal(found); });

#include <diro/files/local_file_intelligence.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/ui/route_result.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class TextField;
template <class T>
class VectorListModel;
}  // namespace diro::ui

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::files {

using DiroFileSearchSelected = std::function<void(const DiroFileSearchResult&)>;

class FileIntelligenceSheet : public Gtk::Box {
 public:
  FileIntelligenceSheet(std::string root, DiroFileSearchSelected onSelected);
  ~FileIntelligenceSheet() override;

  enum class Phase { idle, searching, failed, done };
  Phase phase() const { return phase_; }

 private:
  void search();
  platform::Task<void> run(std::string query, int generation);
  void showResults();
  void followScreen();
  std::unique_ptr<Gtk::Widget> buildResult(const DiroFileSearchResult& result);

  std::string root_;
  DiroFileSearchSelected onSelected_;
  Phase phase_ = Phase::idle;
  int generation_ = 0;
  std::unique_ptr<ui::VectorListModel<DiroFileSearchResult>> results_;
  Gtk::Box* content_ = nullptr;
  ui::TextField* query_ = nullptr;
  Gtk::Box* area_ = nullptr;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  platform::Subscription anchoring_;
  platform::Subscription media_;
  platform::Lifetime lifetime_;
};

// Shows the sheet in a modal bottom sheet that may take the full height, with a drag handle.
ui::RouteResult showDiroFileIntelligenceSheet(const Gtk::Widget& context, std::string root,
                                              DiroFileSearchSelected onSelected);

}  // namespace diro::files
