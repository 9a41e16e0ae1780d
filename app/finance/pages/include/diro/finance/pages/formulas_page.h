#pragma once

// The page of one saved Formulas & Ratings report of a Portfolio entry: the 130 formulas with
// their inputs, results and explanations, the four horizon ratings, the provenance of the data
// with its source links, and the model's explanation and limitations. A report of scope
// "basic" shows only five statement ratios and no ratings. The page only reads.
//
// Opening checks the report again, against the entry's asset, away from the screen; the
// report shows only while the account it was opened for is still signed in.

#include <diro/finance/pages/report_body.h>
#include <diro/finance/zu_vaderezuz_account.h>
#include <diro/finance/zu_vaderezuz_formula_report.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
}

namespace diro::finance {

class ZuVaderezuzFormulasPage : public Gtk::Box {
 public:
  struct Values {
    OrderedJson asset;  // the entry's saved asset snapshot
    std::string status;
    std::shared_ptr<ZuVaderezuzAccount> account;
    std::shared_ptr<const ZuVaderezuzFormulaReport> report;
    std::string savedAt;
  };

  ZuVaderezuzFormulasPage(Values values, ZuVaderezuzOpenSource openSource);
  ~ZuVaderezuzFormulasPage() override;

  // New values for the page: nothing happens for the same account, asset, report and time;
  // otherwise the page starts over with a new load.
  void setValues(Values values);

  // The texts of report values.
  static std::string displayStatus(const OrderedJson& status);
  static std::string basicValue(const OrderedJson& formula);
  static std::string horizonLabel(const OrderedJson& horizon);
  static std::string when(const OrderedJson& value);

 private:
  void listen();
  void load();
  platform::Task<void> run();
  void accountChanged();
  bool basic() const;
  std::vector<const OrderedJson*> shownFormulas() const;
  void rebuild();
  void rebuildHeader();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> buildFormulaCard(const OrderedJson& formula);
  std::unique_ptr<Gtk::Widget> buildLimits();
  Gtk::Widget& buildRatingCard(const OrderedJson& rating);
  Gtk::Widget& buildProvenance();

  Values values_;
  ZuVaderezuzOpenSource openSource_;
  std::shared_ptr<const ZuVaderezuzFormulaReport> opened_;
  std::optional<std::string> error_;
  bool loading_ = false;
  OrderedJson targetEvidence_;
  std::set<long long> expanded_;
  ui::CountListModel rows_;
  Gtk::Box* header_ = nullptr;  // kept by the list
  std::unique_ptr<Gtk::Box> headerContent_;
  Gtk::Button* retry_ = nullptr;
  ui::ListView* list_ = nullptr;  // in the scaffold
  // Goes before the model and the header content it shows.
  std::unique_ptr<Gtk::Widget> scaffold_;
  platform::Subscription accountChanges_;
  // Its generations are the page's loads: a new load, an account loss or new values end the
  // older ones.
  platform::Lifetime lifetime_;
  // Ends only with the page.
  platform::Lifetime mounted_;
};

}  // namespace diro::finance
