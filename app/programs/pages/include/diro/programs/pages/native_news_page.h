#pragma once

// DiroNativeNewsPage: the Orvonix Times reader, with a category filter, a refresh, an article
// reader and an information view. The feed is not connected: a refresh loads nothing and says
// so, and the feed always shows its empty state. Back (the system gesture too) returns from the
// reader or the information to the feed and leaves the program from the feed.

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

// One article of the feed: this system loads none (the feed is not connected).
struct DiroNewsArticle {
  std::string title;
  std::string category;
  std::string body;
  std::string sourceUrl;
};

class DiroNativeNewsPage : public Gtk::Box {
 public:
  static constexpr const char* kAllCategories = "All";
  static constexpr const char* kNotConnected =
      "The Orvonix Times Firebase feed adapter is not connected. No articles were substituted.";

  DiroNativeNewsPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeNewsPage() override;

 private:
  enum class View { feed, article, info };

  void show(View view);
  void describe();
  std::vector<ui::DescribedRow> feedRows();
  // "All", then the categories of the articles in their first order.
  std::vector<std::string> categories() const;
  void loadFeed();
  void back();

  std::function<void()> onBack_;
  View view_ = View::feed;
  std::vector<DiroNewsArticle> articles_;
  std::string category_ = kAllCategories;
  std::optional<std::string> status_;

  Gtk::Stack* views_ = nullptr;
  ProgramList* feed_ = nullptr;
  ProgramList* info_ = nullptr;
  Gtk::Label* article_ = nullptr;
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
