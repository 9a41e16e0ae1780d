#pragma once

// "Orvonix Times": the stories of the current edition in a shuffled order (kept while the
// edition stays the same), pull-to-refresh and a refresh button, and each story opened in the
// book reader on top of this page. Every outcome is the store's one status sentence.

#include <diro/maps/news_store.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
}

namespace diro::maps {

class DiroNewsPage : public Gtk::Box {
 public:
  using OpenLink = std::function<void(const std::string& link)>;

  explicit DiroNewsPage(OpenLink openLink, DiroNewsStoreDependencies storeDependencies = {});
  ~DiroNewsPage() override;

  const std::vector<DiroNewsArticle>& shownStories() const { return shown_; }
  DiroNewsStore& store() { return *store_; }

 private:
  void changed();
  void showState();
  void read(const std::string& id);
  std::unique_ptr<Gtk::Widget> buildCard(const DiroNewsArticle& article);
  std::unique_ptr<Gtk::Widget> buildHeader();

  OpenLink openLink_;
  std::unique_ptr<DiroNewsStore> store_;
  platform::ListenerId storeListener_{};
  std::vector<DiroNewsArticle> shown_;
  std::optional<std::string> shownEditionId_;
  bool firstChange_ = true;
  ui::VectorListModel<DiroNewsArticle> stories_;
  Gtk::Button* refreshButton_ = nullptr;
  Gtk::Box* refreshStrip_ = nullptr;
  Gtk::Label* freshness_ = nullptr;
  Gtk::Box* emptyState_ = nullptr;
  ui::ListView* list_ = nullptr;  // in the body, which the module frame keeps
  platform::Lifetime lifetime_;
};

// One story in the book reader, with a button to the original article.
class DiroNewsReadingPage : public Gtk::Box {
 public:
  DiroNewsReadingPage(DiroNewsArticle article, DiroNewsPage::OpenLink openLink);

 private:
  DiroNewsArticle article_;
  DiroNewsPage::OpenLink openLink_;
};

}  // namespace diro::maps
