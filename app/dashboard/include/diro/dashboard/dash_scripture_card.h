#pragma once

// DiroDashScriptureCard: the dashboard's reading panel, one chapter of the second Bible text.
// A book menu and the previous and next chapter arrows above the verses; "Open the Bible"
// below them hands over to the full reader. Every card starts at Psalm 23; the scroll place of
// each chapter read is kept in the page's storage ("dash-scripture-<book>-<chapter>") while
// the page lives. A failed load shows only "Try opening Scripture again". The text is read
// once the card's first frame is on screen, so the home's first frame does not wait for it.

#include <diro/bible/bible_repository.h>
#include <diro/platform/signal.h>
#include <diro/ui/load_state_view.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::ui {
class ListView;
class TintedIcon;
class CountListModel;
}  // namespace diro::ui

namespace diro::dashboard {

class DiroDashScriptureCard : public Gtk::Box {
 public:
  // None: the shared repository.
  explicit DiroDashScriptureCard(std::function<void()> onOpenBible, bible::DiroBibleRepository* repository = nullptr);
  ~DiroDashScriptureCard() override;

  const std::string& book() const { return book_; }
  int chapter() const { return chapter_; }
  ui::LoadStateView& loadState() { return state_; }

 private:
  platform::Task<void> load(const platform::LifetimeTicket& ticket);
  void chooseBook(const std::string& book);
  void step(int by);
  void showChapter();
  void buildBookMenu();
  void applyLook();
  void restyle();

  std::function<void()> onOpenBible_;
  bible::DiroBibleRepository& repository_;
  std::string book_ = "Psalm";
  int chapter_ = 23;
  std::vector<bible::DiroBibleVerse> verses_;

  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::MenuButton bookButton_;
  Gtk::Label bookLabel_;
  Gtk::Popover bookMenu_;
  Gtk::Button previous_;
  Gtk::Button next_;
  Gtk::Box divider_;
  Gtk::Box textArea_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ui::CountListModel> rows_;
  std::unique_ptr<ui::ListView> text_;
  Gtk::Button openBible_;
  ui::TintedIcon* bookIcon_ = nullptr;
  ui::TintedIcon* arrowIcon_ = nullptr;
  platform::Subscription anchoring_;
  sigc::connection firstMap_;
  ui::ScheduledStep loadAfterFirstFrame_;
  platform::Subscription presentation_;
  ui::RebuildSoon showSoon_{[this] { showChapter(); }};
  ui::LoadStateView state_;
};

}  // namespace diro::dashboard
