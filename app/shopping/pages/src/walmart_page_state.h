#pragma once

// The state of one merchant workspace screen and the widgets it shows. The work is split by
// subject: walmart_page.cpp (the draft, the session, the lifecycle and the account),
// walmart_page_view.cpp (what the screen shows), walmart_live_page.cpp (the streamed page and
// its gestures) and walmart_sheets.cpp (the review and description sheets).

#include <diro/shopping/pages/walmart_page.h>

#include <diro/browser/ostrel_browser_controller.h>
#include <diro/browser/pages/remote_frame_image.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/shopping/walmart_store.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/stack.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class ListView;
}

namespace diro::shopping {

inline constexpr const char* kWalmartDraftUnreadableNotice = "Saved draft could not be read. Reset it to save new changes.";
inline constexpr const char* kWalmartDraftNotSavedNotice = "Draft could not be saved.";
inline constexpr const char* kWalmartConnectNotice = "Sign in to Orvonix OS to connect Walmart.";
inline constexpr const char* kWalmartCodeRefused = "Enter the six-digit code from Walmart.";
inline constexpr const char* kWalmartPasswordMissing = "Enter your Walmart password.";
inline constexpr const char* kWalmartQuantityConfirmed = "Cart quantity confirmed by Walmart.";
inline constexpr const char* kWalmartOfferUnavailable = "This item\u2019s exact offer is not available for native quantity controls yet.";
inline constexpr const char* kWalmartCartUnverified = "We could not verify the current cart. No cart change was made.";
inline constexpr const char* kWalmartForgotten = "Remembered Walmart session removed. Reopen Walmart to sign in.";
inline constexpr int kWalmartLiveHeight = 440;
inline constexpr std::size_t kWalmartDescriptionLimit = 8192;

class DiroWalmartPage::State {
 public:
  State(DiroWalmartPage& page, std::string accountScope, ScopeProbe scopeProbe, platform::Listenable& accountController,
        std::shared_ptr<WalmartSession> session, Dependencies dependencies);
  ~State();

  // -- derived values (walmart_page.cpp) ---------------------------------------------------
  bool owned() const { return scopeProbe_() == accountScope_; }
  browser::OstrelBrowserController* browser() const { return session_ ? &session_->api().controller() : nullptr; }
  bool enabled() const { return owned() && !loading_ && !busy_ && !(session_ && session_->busy()); }
  bool shown() const { return inForeground_ && !(demoShown_ && workspace_.tab() == WalmartTab::orders); }

  // -- what the user does (walmart_page.cpp) ------------------------------------------------
  platform::Task<void> restore();
  void save();
  // Tells when the write `saving` was refused.
  platform::Task<void> saved(platform::Task<void> saving);
  platform::Task<void> visibility(bool reobserve);
  void lifecycleChanged(ui::AppLifecycleState state);
  void identity();
  void changed();
  platform::Task<void> tab(WalmartTab tab);
  platform::Task<void> search(std::optional<std::string> text);
  platform::Task<void> select(double x, double y, double areaWidth, double areaHeight);
  platform::Task<void> quantity();
  platform::Task<void> description();
  platform::Task<void> cart();
  platform::Task<void> login();
  platform::Task<void> submitSecret(bool code);
  platform::Task<void> act(std::string kind, platform::OrderedJson payload = platform::OrderedJson::object());
  platform::Task<void> forget();
  platform::Task<void> resetDraft();
  void setDemo(bool on);
  void advanceDemo();
  void run(platform::Task<void> task, const char* label) { lifetime_.spawn(std::move(task), label); }

  // -- the screen (walmart_page_view.cpp) --------------------------------------------------
  void build();
  void refresh();
  Gtk::Widget& headingCard();
  Gtk::Widget& shopBlock();
  Gtk::Widget& cartBlock();
  Gtk::Widget& ordersBlock();
  Gtk::Widget& accountBlock();
  Gtk::Widget& authControls();
  Gtk::Button& button(const std::string& label, const std::string& key, std::function<void()> pressed,
                      const char* style = nullptr);
  void refreshParcels();

  // -- the live page (walmart_live_page.cpp) -----------------------------------------------
  Gtk::Widget& liveCard();
  void refreshLive();
  void pointer(const ui::PointerEvent& event);
  bool wheel(GdkEventScroll* event);
  void scrollBy(double dx, double dy);
  std::optional<std::pair<double, double>> areaPoint(double windowX, double windowY) const;

  // -- sheets (walmart_sheets.cpp) ---------------------------------------------------------
  platform::Task<void> showDescription(std::string text);
  platform::Task<void> showCart();

  DiroWalmartPage& page_;
  std::string accountScope_;
  ScopeProbe scopeProbe_;
  std::shared_ptr<WalmartSession> session_;
  WalmartStore store_;

  platform::TextEditingController query_;
  platform::TextEditingController identifier_;
  platform::TextEditingController password_;
  platform::TextEditingController code_;
  WalmartWorkspace workspace_;
  bool loading_ = true;
  bool demoShown_ = false;
  bool busy_ = false;
  bool inForeground_ = true;
  std::optional<std::string> message_;

  // Widgets the refresh follows.
  Gtk::Stack body_;
  Gtk::Label* accountChanged_ = nullptr;
  ui::ListView* list_ = nullptr;
  ui::CountListModel rows_{0};
  Gtk::Label* guidance_ = nullptr;
  std::map<WalmartTab, Gtk::ToggleButton*> tabChips_;
  bool settingChips_ = false;
  Gtk::Widget* messageCard_ = nullptr;
  Gtk::Label* messageLine_ = nullptr;
  Gtk::ProgressBar* progress_ = nullptr;
  Gtk::Label* checking_ = nullptr;
  Gtk::Widget* unsupportedStep_ = nullptr;
  Gtk::Widget* verification_ = nullptr;
  Gtk::Widget* shop_ = nullptr;
  Gtk::Widget* cart_ = nullptr;
  Gtk::Widget* orders_ = nullptr;
  Gtk::Widget* account_ = nullptr;
  Gtk::Widget* help_ = nullptr;
  Gtk::Widget* live_ = nullptr;
  Gtk::Switch* demo_ = nullptr;
  bool settingDemo_ = false;
  Gtk::Box* parcels_ = nullptr;
  Gtk::Widget* advance_ = nullptr;
  Gtk::Widget* identifierControls_ = nullptr;
  Gtk::Widget* methodControls_ = nullptr;
  Gtk::Widget* passwordControls_ = nullptr;
  Gtk::Widget* codeControls_ = nullptr;
  Gtk::Widget* secretNote_ = nullptr;
  Gtk::Button* useEmailCode_ = nullptr;
  Gtk::Button* usePassword_ = nullptr;
  // Controls enabled while the screen is enabled, and those that also need a session.
  std::vector<Gtk::Widget*> acting_;
  std::vector<Gtk::Widget*> merchant_;

  // The live page.
  Gtk::Label* liveText_ = nullptr;
  Gtk::EventBox* liveArea_ = nullptr;
  Gtk::Box* liveFrameSlot_ = nullptr;
  Gtk::Label* liveWaiting_ = nullptr;
  Gtk::Widget* liveAreaShown_ = nullptr;
  browser::DiroRemoteFrameImage* frameImage_ = nullptr;
  enum class Gesture { none, possible, drag, longPress };
  Gesture gesture_ = Gesture::none;
  ui::PointerId gesturePointer_ = 0;
  double downX_ = 0, downY_ = 0, lastY_ = 0;
  platform::TimerHandle longPress_;

  ui::AppLifecycle lifecycle_;
  platform::Subscription lifecycleListening_;
  platform::Subscription accountListening_;
  platform::Subscription sessionListening_;
  platform::Subscription browserListening_;
  platform::Subscription frameListening_;
  platform::Subscription pointers_;
  ui::RebuildSoon refreshSoon_{[this] { refresh(); }};
  platform::Lifetime lifetime_;
};

}  // namespace diro::shopping
