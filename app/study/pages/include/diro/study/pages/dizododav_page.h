#pragma once

// DizododavPage: the Bible study workspace itself, three views chosen in a bottom navigation
// bar: Reader (the Elvar Bible by book and chapter; any word or verse opens a study), Study
// (search, and the installed study resources) and Saved (the owner's saved passages). Every
// study opens the study sheet over the page. The page keeps the owner's saved archive open,
// follows changes of the signed-in account, remembers the chosen commentary across visits
// ("dizododav.commentary.v1") and adds study resources through the entry's resource browser.
// Every pointer event on it counts as a study interaction.

#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/text_editing.h>
#include <diro/study/dizododav_saved.h>
#include <diro/study/pages/dizododav_progress_header.h>
#include <diro/study/pages/dizododav_services.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>
#include <gtkmm/togglebutton.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}
namespace diro::ui {
class CountListModel;
class ListView;
class TextField;
}  // namespace diro::ui

namespace diro::study::pages {

inline constexpr const char* kDizododavCommentaryKey = "dizododav.commentary.v1";

struct DizododavPageServices {
  IdTokenProvider idTokenProvider;
  OwnerIdProvider ownerIdProvider;
  LocalContextSelector localContextSelector;
  std::shared_ptr<accounts::DiroAuthController> authController;
  RepositoryLoader repository;
  ResourceChooser chooseResource;
  DefaultResourcesLoader defaultResources;
  CommentaryResourcesLoader commentaryResources;
  LivingChatOpener livingChatOpener;
  InteractionReporter interaction;
  // The preference store of the commentary choice and the saved archives; the shared one when
  // null.
  platform::PreferenceStore* preferences = nullptr;
};

class DizododavPage : public Gtk::Box {
 public:
  enum class View { reader = 0, study = 1, saved = 2 };

  explicit DizododavPage(DizododavPageServices services);
  ~DizododavPage() override;

  // The study-time header above the view (none: no header).
  void setProgressHeader(std::unique_ptr<DizododavProgressHeader> header);
  DizododavProgressHeader* progressHeader() const { return header_.get(); }

  View view() const { return view_; }
  const std::string& commentary() const { return commentary_; }
  const std::shared_ptr<DizododavSaved>& saved() const { return saved_; }

  struct Views;

 private:
  platform::PreferenceStore& preferences() const;
  bool tablet() const;

  // What it does.
  platform::Task<void> load();
  platform::Task<void> loadSaved();
  platform::Task<void> readCommentary();
  void rememberCommentary(const std::string& id);
  void accountChanged();
  void openStudy(std::string query, std::optional<bible::ElvarVerse> verse);
  platform::Task<void> runStudy(std::string query, std::optional<bible::ElvarVerse> verse);
  platform::Task<void> savePassage(bible::ElvarVerse verse);
  platform::Task<void> removePassage(std::string reference);
  void revisit(const DizododavSavedPassage& passage);
  platform::Task<void> refresh();
  void select(View view);
  void showChapter(std::int64_t book, std::int64_t chapter);

  // What it shows (dizododav_page_views.cpp).
  void buildBar();
  void buildNavigation();
  void applyLook();
  void rebuild();
  void buildReader();
  void buildStudy();
  void buildSaved();
  void refreshSaved();

  DizododavPageServices services_;
  std::shared_ptr<StudyRepository> repository_;
  bool loading_ = true;
  bool failed_ = false;
  View view_ = View::reader;
  std::int64_t book_ = 1;
  std::int64_t chapter_ = 1;
  std::uint64_t generation_ = 0;
  std::string lastOwner_;
  std::shared_ptr<DizododavSaved> saved_;
  std::optional<std::string> savedError_;
  std::string savedQuery_;
  int savedFilter_ = 0;
  bool refreshing_ = false;
  std::string commentary_;
  platform::Completer<void> commentaryReady_;
  bool tablet_ = false;

  platform::TextEditingController studyQuery_;
  platform::TextEditingController savedQueryField_;
  std::unique_ptr<Views> views_;
  std::unique_ptr<DizododavProgressHeader> header_;
  Gtk::Box barSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box headerSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Stack states_;
  Gtk::Box* content_ = nullptr;  // the kept child of the chrome: the header and the view
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  Gtk::Box navSlot_{Gtk::ORIENTATION_VERTICAL};
  std::array<Gtk::ToggleButton*, 3> destinations_{};
  bool selecting_ = false;
  sigc::connection pendingChapter_;
  platform::Subscription account_;
  platform::Subscription activity_;
  platform::Subscription anchoring_;
  platform::Subscription presentation_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::study::pages
