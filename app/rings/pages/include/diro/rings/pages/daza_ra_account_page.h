#pragma once

// DazaRaAccountPage: the screen on which the signed-in owner connects a personal Bitrefill
// account, finds a gift card redeemable in the country chosen on the world page, reviews it,
// asks the backend for a card-payment invoice, pays on the provider's page in the remote
// browser and follows the gift until its Rings are credited; custodians also see their inbox.
// Everything account-bound lives in the owner's DazaRaAccountSession; the page keeps only what
// is on screen. One step runs at a time; a step that fails shows one sentence and nothing of
// the failure's own text.
//
// The remote browser is reached only through `openBrowser`, which makes the browser page for
// an address (with the OAuth hand-off when connecting) and a completion to call with the
// callback the browser received; the page shows it on top and waits until it closes.
//
//   auto page = std::make_unique<DazaRaAccountPage>(auth, uid, country, DazaRaAccountPageOptions{
//       .openBrowser = [auth, uid](auto address, auto handoff, auto done) {
//         return std::make_unique<browser::DiroRemoteBrowserPage>(auth, uid, ...); }});

#include <diro/accounts/browser_oauth_handoff.h>
#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/rings/daza_ra_account_session.h>
#include <diro/rings/daza_ra_directory.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
}

namespace diro::rings::pages {

struct DazaRaAccountPageOptions {
  using BrowserCompletion = std::function<void(const accounts::DiroBrowserOAuthCallback& callback)>;
  // Makes the remote browser page on `address`; null: nothing can be connected or paid.
  std::function<std::unique_ptr<Gtk::Widget>(const std::string& address,
                                             const std::optional<accounts::DiroBrowserOAuthRedirect>& handoff,
                                             BrowserCompletion completion)>
      openBrowser;
  // The provider's bare web domain; payment links go only to it and to its "www." form.
  std::string providerWebHost = "bitrefill.com";
  // How the account session is made on first use (tests: the loopback provider and a clock).
  DazaRaAccountSessionDependencies session;
};

// One row of the page's list.
struct DazaRaAccountRow {
  enum class Kind { intro, blocked, busy, account, catalog, product, details, custodian, custodianGift, gifts, gift, message };
  Kind kind = Kind::intro;
  int index = 0;            // of the product, the custodian gift or the gift
  std::string fingerprint;  // what the row shows: a change rebuilds it
  std::string key;          // the row's key in the list
  bool operator==(const DazaRaAccountRow&) const = default;
};

class DazaRaAccountPage : public Gtk::Box {
 public:
  static constexpr const char* kStepFailed =
      "This step could not be completed. Your saved gifts remain available; no automatic purchase retry was made.";
  static constexpr const char* kBillingIncomplete =
      "Enter your billing country, city, postal code and address before reviewing the invoice.";

  DazaRaAccountPage(std::shared_ptr<accounts::DiroAuthController> auth, std::string owner,
                    std::optional<DazaRaCountry> country, DazaRaAccountPageOptions options = {});
  ~DazaRaAccountPage() override;

  bool busy() const { return busy_; }
  const std::optional<std::string>& message() const { return message_; }
  const std::shared_ptr<DazaRaAccountSession>& session() const { return session_; }
  platform::TextEditingController& searchText() { return search_; }
  platform::TextEditingController& packageValue() { return packageValue_; }
  platform::TextEditingController& billingCountry() { return billingCountry_; }
  platform::TextEditingController& billingCity() { return billingCity_; }
  platform::TextEditingController& billingPostalCode() { return billingPostalCode_; }
  platform::TextEditingController& billingAddress() { return billingAddress_; }

 private:
  using Step = std::function<platform::Task<void>()>;

  bool owned() const;
  bool ownerSignedIn() const;
  bool verified() const;
  bool capability(const char* name) const;
  void run(Step step, const char* label);
  platform::Task<void> runStep(Step step);
  platform::Task<void> connect();
  platform::Task<void> forget();
  platform::Task<void> search();
  platform::Task<void> choose(platform::OrderedJson product);
  platform::Task<void> invoice();
  platform::Task<void> payment(DazaRaGift gift);
  platform::Task<void> refresh(std::string giftId);
  platform::Task<void> custodianInbox();
  // Shows the browser page on top and waits until it closes; the callback it closed with.
  platform::Task<std::optional<accounts::DiroBrowserOAuthCallback>> browse(
      std::string address, std::optional<accounts::DiroBrowserOAuthRedirect> handoff);
  platform::Task<bool> confirmInvoice(std::string lines);

  void changed();
  std::vector<DazaRaAccountRow> rows() const;
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> accountRow();
  std::unique_ptr<Gtk::Widget> catalogRow();
  std::unique_ptr<Gtk::Widget> productRow(int index);
  std::unique_ptr<Gtk::Widget> detailsRow();
  std::unique_ptr<Gtk::Widget> custodianRow();
  std::unique_ptr<Gtk::Widget> custodianGiftRow(int index);
  std::unique_ptr<Gtk::Widget> giftsRow();
  std::unique_ptr<Gtk::Widget> giftRow(int index);
  Gtk::Widget& field(platform::TextEditingController& controller, const std::string& label, const std::string& key);

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::string owner_;
  std::optional<DazaRaCountry> country_;
  DazaRaAccountPageOptions options_;
  std::shared_ptr<DazaRaAccountSession> session_;
  platform::Subscription authChanges_;
  platform::Subscription givingChanges_;

  bool busy_ = false;
  std::optional<std::string> message_;
  platform::TextEditingController search_;
  platform::TextEditingController packageValue_{"10"};
  platform::TextEditingController billingCountry_{"US"};
  platform::TextEditingController billingCity_;
  platform::TextEditingController billingPostalCode_;
  platform::TextEditingController billingAddress_;
  std::optional<std::vector<platform::OrderedJson>> catalog_;
  std::optional<platform::OrderedJson> chosen_;
  std::optional<BitrefillToolReply> details_;
  std::vector<std::string> facts_;
  std::optional<std::vector<platform::OrderedJson>> custodianGifts_;

  ui::VectorListModel<DazaRaAccountRow> rows_;
  ui::ListView* list_ = nullptr;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings::pages
