#pragma once

// The app's own analysis of one asset of the shared list: its price and price history, the
// market figures, the Fibonacci evidence and reference target, dividends, the dates of the
// assessment and the way to its market source. ZuVaderezuzAssetLoader loads the asset's current
// record by its key first; ZuVaderezuzDetailPage shows a record it is given (a Portfolio
// snapshot). An asset whose source allows no prices shows the restricted view: no price,
// chart or figures, only the research and its source links.

#include <diro/finance/pages/report_body.h>
#include <diro/finance/zu_vaderezuz_asset.h>
#include <diro/finance/zu_vaderezuz_feed.h>
#include <diro/platform/lifetime.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>

namespace diro::finance {

class ZuVaderezuzDetailPage : public Gtk::Box {
 public:
  ZuVaderezuzDetailPage(ZuVaderezuzAsset asset, std::string status, ZuVaderezuzOpenSource openLink);

  // The day of a chart time (milliseconds since the epoch) in local time, "2026-03-05".
  static std::string dayOf(double time);

 private:
  void buildRestricted(Gtk::Box& column);
  void buildFull(Gtk::Box& column);
  void addLinkButton(Gtk::Box& column, const std::string& label, const char* member);
  void open(const std::string& text);

  ZuVaderezuzAsset asset_;
  std::string status_;
  ZuVaderezuzOpenSource openLink_;
  platform::Lifetime lifetime_;
};

class ZuVaderezuzAssetLoader : public Gtk::Box {
 public:
  ZuVaderezuzAssetLoader(std::string assetKey, ZuVaderezuzOpenSource openLink,
                         ZuVaderezuzFeedDependencies feed = {});

 private:
  void load();
  platform::Task<void> run();
  void showLoading();
  void showFailed();
  void showFrame(std::unique_ptr<Gtk::Widget> page);

  std::string assetKey_;
  ZuVaderezuzOpenSource openLink_;
  ZuVaderezuzFeedDependencies feed_;
  std::unique_ptr<Gtk::Widget> shown_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::finance
