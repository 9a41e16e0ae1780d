/*
 * Declares the one mutable object behind the shop screen, shared by its actions and its drawing
 * code. Actions write the plan, keywords, reply and message, and a refresh then brings the widgets
 * into line. Coroutines do not own this object, so they rely on lifetime_ to learn that it has
 * gone.
 */
#pragma once

// The state of one shop screen and the widgets it shows: ostrel_shop_page.cpp holds what the
// user does (the brief, the recommendation runs, the plan, the handoffs), ostrel_shop_view.cpp
// what the screen shows (the blocks, the tablet form).

#include <diro/shopping/pages/ostrel_shop_page.h>

#include <diro/platform/iso_time.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <array>
#include <map>

namespace diro::ui {
// Only a pointer to it is kept below, so a declaration is enough here.
class ListView;
}
namespace diro::dashboard {
class DiroDashBackdrop;
}

namespace diro::shopping {

inline constexpr const char* kShopBriefTooLong = "The Shop brief is too long.";
inline constexpr const char* kShopBriefChanged = "The brief changed. Review its meaning keywords again.";
inline constexpr const char* kShopNoAssistant = "Sign in on Tamblo to use Codex recommendations.";
inline constexpr const char* kShopRecommendationFailed = "Ostrel could not complete this Codex recommendation just now.";
inline constexpr const char* kShopPlanNeedsReview = "The saved Shop plan needs review.";
inline constexpr const char* kShopChangeDropped = "A pending change no longer fit your synced plan and was removed.";
inline constexpr const char* kShopQuantityRule = "Enter an item and a quantity from 1 to 999.";
inline constexpr const char* kShopAddedOffline = "Added offline. Ostrel will sync it when the connection returns.";
inline constexpr const char* kShopAddedSynced = "Added and synced to your signed-in Shop plan.";
inline constexpr const char* kShopAddedLocally = "Added to your local Walmart plan.";
inline constexpr const char* kShopItemNotSaved = "That item could not be saved.";
inline constexpr const char* kShopDailyBrief =
    "Interpret today\u2019s twenty lifestyle themes into restrained, useful shopping concepts.";

// The members are public because the page's accessors read them directly.
class DiroOstrelShopPage::State {
 public:
  State(DiroOstrelShopPage& page, std::string accountScope, OstrelShopHandoffCallback handoff,
        std::shared_ptr<DiroOstrelShopStore> store, std::shared_ptr<DiroOstrelShopSync> sync,
        OstrelShopRecommendCall recommend, OstrelShopTab firstTab);
  ~State();

  // -- what the user does (ostrel_shop_page.cpp) --------------------------------------------
  platform::Task<void> initialize();
  void setAccountScope(std::string scope);
  // Drops the reply and makes a running request stale; the keywords go too after an edit or a
  // scope change, but not after a tab change.
  void discardRecommendation(bool clearKeywords);
  void invalidateBrief();
  void selectTab(OstrelShopTab tab);
  platform::Task<void> prepareBrief();
  std::string productBrief() const;
  platform::Task<void> runRecommendation(std::string brief, std::vector<std::string> keywords,
                                         OstrelShopRecommendationMode mode);
  platform::Task<void> addPlanItem();
  platform::Task<void> open(std::string kind, std::optional<std::string> query);
  // Stores the sentence, or none to clear it, and asks for a later redraw instead of drawing at
  // once.
  void setMessage(std::optional<std::string> message);
  // Today's keywords for the scope, or the sentence that stands in their place.
  void readDailyKeywords();
  platform::UtcTime now() const;

  // -- the screen (ostrel_shop_view.cpp) ---------------------------------------------------
  void build();
  void refresh();
  void placeForm();
  Gtk::Widget& covenantBlock();
  Gtk::Widget& merchantsBlock();
  Gtk::Widget& productsBlock();
  Gtk::Widget& recommendationsBlock();
  Gtk::Widget& walmartBlock();
  void fillKeywordChips();
  void fillDailyChips();
  void fillReply(Gtk::Box& slot, const std::string& keyPrefix);
  void fillPlan();

  // The page owns this state, so the reference stays valid for the state's whole life.
  DiroOstrelShopPage& page_;
  std::string accountScope_;
  OstrelShopHandoffCallback handoff_;
  std::shared_ptr<DiroOstrelShopStore> store_;
  // Null when nobody is signed in; addPlanItem then changes plan_ alone.
  std::shared_ptr<DiroOstrelShopSync> sync_;
  // May be empty, so runRecommendation tests it before calling.
  OstrelShopRecommendCall recommend_;

  // The six brief fields: item, purpose, meaning, style, constraints, avoid.
  std::array<platform::TextEditingController, 6> brief_;
  platform::TextEditingController planItem_;
  platform::TextEditingController planQuantity_;
  // Route memory only: never stored, sent or used.
  std::array<platform::TextEditingController, 6> preparation_;
  OstrelShopTab tab_;
  // Remains empty if the first load from the sync engine fails; only a message tells the user so.
  OstrelShopPlan plan_ = OstrelShopPlan::empty();
  // The words last drawn from the brief; editing any of its fields empties the list.
  std::vector<std::string> keywords_;
  std::optional<OstrelShopRecommendationReply> reply_;
  // True from the start of a run until it returns, even if its result has already been discarded,
  // which keeps two runs from overlapping.
  bool requesting_ = false;
  // Raised by each new run, each discard and the destructor. From 0, a first run holds 1; an edit
  // makes it 2, so the answer to 1 no longer counts.
  int generation_ = 0;
  std::optional<std::string> message_;
  std::vector<std::string> daily_;
  // Set only while daily_ is empty, because readDailyKeywords clears both before it fills one of
  // them.
  std::optional<std::string> dailyRefusal_;
  bool tablet_ = false;
  // Set once, by the destructor, and never cleared.
  bool closed_ = false;

  // Widgets the refresh follows.
  ui::ListView* list_ = nullptr;
  ui::CountListModel rows_{0};
  // This and the other widget pointers start null and own nothing, so they must not be used after
  // their widgets are destroyed.
  Gtk::Box* formSlot_ = nullptr;
  std::vector<Gtk::Box*> blockSlots_;
  std::vector<Gtk::Widget*> blocks_;
  std::map<OstrelShopTab, Gtk::ToggleButton*> tabChips_;
  bool settingChips_ = false;
  Gtk::Widget* products_ = nullptr;
  Gtk::Widget* recommendations_ = nullptr;
  Gtk::Widget* walmart_ = nullptr;
  Gtk::Box* keywordChips_ = nullptr;
  Gtk::Widget* keywordPart_ = nullptr;
  Gtk::Button* find_ = nullptr;
  Gtk::Box* productReply_ = nullptr;
  Gtk::Box* dailyChips_ = nullptr;
  Gtk::Button* interpret_ = nullptr;
  Gtk::Box* dailyReply_ = nullptr;
  Gtk::Box* planLines_ = nullptr;
  Gtk::Label* messageLine_ = nullptr;
  // Declared after brief_, so the subscriptions would be destroyed before the fields they listen
  // to; the destructor clears them earlier still.
  std::vector<platform::Subscription> briefListening_;
  platform::Subscription anchoring_;
  // The callback holds this object's address, so the state must never move; the page keeps it in
  // place behind a unique_ptr.
  ui::RebuildSoon refreshSoon_{[this] { refresh(); }};
  ui::RebuildSoon formSoon_{[this] { placeForm(); }};
  // Declared last and so destroyed first, after the destructor has already ended it while the
  // other members still exist.
  platform::Lifetime lifetime_;
};

}  // namespace diro::shopping
