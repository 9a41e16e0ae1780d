#pragma once

// DiroNativeAcornPage: Vozad, a search and browsing workspace of four stages: a search, a
// readable public page, a GodView interpretation of it, and Living Pages (public pages saved
// for a way back). None is connected to a service or to storage: a search sends no query and
// creates no results, the saved pages are never loaded, and every view says so. The page moves
// between its views; back (the system gesture too) steps back through them and leaves the
// program from the first.

#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
struct DescribedRow;
}

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

// One public search result and one saved public page: this system makes neither (no search or
// storage is connected); they are what the views would list.
struct DiroAcornSearchResult {
  std::string title;
  std::string url;
  std::string snippet;
};
struct DiroAcornLivingPage {
  std::string title;
  std::string url;
};

class DiroNativeAcornPage : public Gtk::Box {
 public:
  static constexpr const char* kEmptySearch = "Enter a search first.";
  static constexpr const char* kNotConnected =
      "Vozad Search is not connected. No query was sent and no results were created.";

  DiroNativeAcornPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeAcornPage() override;

 private:
  enum class View { home, results, original, godView, livingPages };

  void show(View view);
  void describe();
  std::vector<ui::DescribedRow> homeRows();
  std::vector<ui::DescribedRow> resultRows();
  std::vector<ui::DescribedRow> livingPageRows();
  void search();
  void back();
  void loadLivingPages();

  std::function<void()> onBack_;
  platform::TextEditingController query_;
  std::vector<DiroAcornSearchResult> results_;
  std::vector<DiroAcornLivingPage> livingPages_;
  View view_ = View::home;
  std::optional<std::string> status_;

  Gtk::Stack* views_ = nullptr;
  ProgramList* home_ = nullptr;
  ProgramList* resultsList_ = nullptr;
  ProgramList* living_ = nullptr;
  Gtk::Label* original_ = nullptr;
  Gtk::Label* godView_ = nullptr;
  // Declared after the field it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
