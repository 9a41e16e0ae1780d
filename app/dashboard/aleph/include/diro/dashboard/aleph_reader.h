#pragma once

// DiroLiteAlephReader: the page on which the user reads the two Aleph volumes, one at a time,
// as a list of numbered readings searched as they type, and opens a reading page that walks
// the listed readings with PREVIOUS and NEXT and copies one to the clipboard. The readings come
// from the loader (the cloud library's load) when the page opens and whenever the user asks
// again; a failed load keeps what was listed and shows a notice.

#include <diro/dashboard/aleph_library.h>
#include <diro/dashboard/aleph_reader_index.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace diro::ui {
class ListView;
class SubtreeTheme;
class TextField;
}  // namespace diro::ui

namespace diro::dashboard {

class DiroDashResponsiveChrome;
struct AlephLook;

class DiroLiteAlephReader : public Gtk::Box {
 public:
  using Loader = std::function<platform::Task<std::vector<DiroAlephEntry>>()>;

  DiroLiteAlephReader(std::vector<DiroAlephEntry> entries, Loader loader);
  ~DiroLiteAlephReader() override;

  // A new loader starts a load (the page's configuration changed).
  void setLoader(Loader loader);
  // New readings (a different list) replace the index.
  void setEntries(std::vector<DiroAlephEntry> entries);

  bool loading() const { return loading_; }
  // Why the last load failed (none after a load that succeeded).
  std::exception_ptr loadError() const { return loadError_; }
  DiroAlephVolume volume() const { return volume_; }

 private:
  void buildPage();
  std::unique_ptr<Gtk::Widget> buildHeader();
  // How a card of the page is made: a surface (frosted or not) on a tablet, a bordered card of
  // the page's colours on a phone.
  struct CardForm {
    bool frost = false;
    double tabletPadding = 20;
    int phonePadding = 14;
    double phoneRadius = 10;
    double borderOpacity = 0.34;
  };
  Gtk::Widget& cardFace(Gtk::Widget& content, const AlephLook& look, CardForm form) const;
  void fillHeaderCard();
  void switchLayout(bool tablet);
  void rebuildSearchField();
  void refresh();
  void loadLibrary();
  platform::Task<void> runLoad();
  void selectVolume(DiroAlephVolume volume);
  void clearSearch();
  void openEntry(int index);
  void showInformation();
  std::unique_ptr<Gtk::Widget> buildCard(int index);

  Loader loader_;
  DiroAlephReaderIndex index_;
  DiroAlephVolume volume_ = DiroAlephVolume::aleph;
  std::string query_;
  bool loading_ = false;
  std::exception_ptr loadError_;

  platform::TextEditingController search_;
  ui::VectorListModel<DiroAlephEntry> visible_;
  ui::SubtreeTheme* themed_ = nullptr;
  ui::ListView* list_ = nullptr;
  DiroDashResponsiveChrome* chrome_ = nullptr;
  bool tabletForm_ = false;
  Gtk::Box* headerCardSlot_ = nullptr;
  Gtk::Box* searchRow_ = nullptr;
  ui::TextField* field_ = nullptr;
  Gtk::Button* clear_ = nullptr;
  Gtk::Label* count_ = nullptr;
  Gtk::Label* opening_ = nullptr;
  Gtk::Widget* notice_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  Gtk::Label* emptyTitle_ = nullptr;
  Gtk::Label* emptyText_ = nullptr;
  Gtk::Button* emptyAction_ = nullptr;
  std::vector<Gtk::Button*> volumeButtons_;
  std::vector<sigc::connection> connections_;
  platform::Subscription anchoring_;
  platform::Subscription searchChanges_;
  platform::Lifetime lifetime_;  // last: it ends before the members go
};

}  // namespace diro::dashboard
