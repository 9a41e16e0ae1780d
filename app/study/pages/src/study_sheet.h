#pragma once

// StudySheet: the panel in which the user studies one query of the Divizivir page (a search
// text, a verse's label, or one word tapped in a verse). It finds the Elvar verses that
// match, offers six study types that each read their own kind of study module, loads the
// book's commentary or the dictionary through the entry's loaders on demand, shows source
// entries, lexicon matches and an exact-word concordance, and saves, highlights and annotates
// verses in the owner's archive. It belongs to the owner who opened it: once another owner
// signs in it only asks for a fresh study.

#include "study_parts.h"

#include <diro/ui/rebuild_soon.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/study/dizododav_saved.h>
#include <diro/study/pages/dizododav_services.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::study::pages {

enum class StudyType { commentary, concordance, lexicon, dictionary, translations, original };

struct StudySheetInputs {
  std::shared_ptr<StudyRepository> repository;
  std::string query;
  OwnerIdProvider ownerIdProvider;
  std::optional<bible::ElvarVerse> verse;
  std::shared_ptr<DizododavSaved> archive;
  std::shared_ptr<accounts::DiroAuthController> authController;
  DefaultResourcesLoader defaultResources;
  CommentaryResourcesLoader commentaryResources;
  std::string commentary;
  std::function<void(const std::string&)> rememberCommentary;
  InteractionReporter interaction;
};

class StudySheet : public parts::ScreenFraction {
 public:
  explicit StudySheet(StudySheetInputs inputs);
  ~StudySheet() override;

  // "Commentary", "Concordance", "Lexicon / Strong’s", ...
  static const char* labelOf(StudyType type);
  // Whether the whole text is one word ("love", "Lord’s", "well-pleasing").
  static bool isOneWord(std::string_view text);
  // The candidate words of a text: one per lower-case form, in the spelling and order of its
  // first occurrence, as (lower case, shown).
  static std::vector<std::pair<std::string, std::string>> candidateWords(std::string_view text);

  const std::optional<std::string>& concordanceWord() const { return concordanceWord_; }

 private:
  using Row = parts::RowList::Row;

  bool active() const;
  bool accountChangedNow() const;
  std::optional<std::int64_t> commentaryBook() const;
  std::string effectiveQuery() const;
  std::vector<StudyModule> sources() const;
  std::optional<StudyModule> activeModule();
  std::vector<StudyRecord> entries(const StudyModule& module) const;

  // What the user does.
  platform::Task<void> find();
  platform::Task<void> loadFreeReference();
  void selectType(StudyType type);
  void selectCommentary(const std::string& id);
  void selectSource(const std::string& id);
  void selectPassage(const bible::ElvarVerse& verse);
  void chooseConcordanceWord(const std::string& word);
  platform::Task<void> lookUpConcordance(std::string word, std::uint64_t generation);
  platform::Task<void> saveVerse(bible::ElvarVerse verse, std::optional<std::string> note, bool toggleHighlight);
  platform::Task<void> note(bible::ElvarVerse verse);
  void accountChanged();

  // What it shows (study_sheet_views.cpp).
  void changed();
  void rebuild();
  void buildAccountChanged();
  void buildControls(std::vector<Row>& rows);
  void resourceViews(const StudyModule& module, std::vector<Row>& rows);
  void concordancePanel(const std::optional<StudyModule>& module, std::vector<Row>& rows);
  void elvarConcordancePanel(std::vector<Row>& rows);
  void passageRows(std::vector<Row>& rows);
  std::unique_ptr<Gtk::Widget> passageCard(const bible::ElvarVerse& verse);
  // Shows what the archive now holds of the verse with `key` on its cards, where they stand.
  void showSavedPassage(const std::string& key);
  std::unique_ptr<Gtk::Widget> verseTile(const bible::ElvarVerse& verse, const std::string& key);
  static Row message(const std::string& key, const std::string& text);

  StudySheetInputs inputs_;
  StudyType type_ = StudyType::commentary;
  std::optional<std::string> sourceId_;
  std::string commentary_;
  std::optional<bible::ElvarReference> selected_;
  bool queryIsReference_ = false;
  bool passagePicked_ = false;
  std::string resourceQuery_;
  std::string elvarResourceQuery_;
  std::string owner_;
  std::vector<bible::ElvarVerse> passages_;
  std::optional<StudyConcordance> concordance_;
  std::optional<std::string> concordanceWord_;
  std::uint64_t concordanceGeneration_ = 0;
  bool concordanceLoading_ = false;
  bool searching_ = true;
  bool accountChanged_ = false;
  std::uint64_t referenceGeneration_ = 0;
  bool referenceLoading_ = false;
  std::optional<std::string> referenceError_;

  // The topic field keeps its text and focus across rebuilds; it starts afresh (with the
  // resource query) when the active module changes.
  platform::TextEditingController topic_;
  std::unique_ptr<ui::TextField> topicField_;
  std::optional<std::string> topicModule_;

  Gtk::Box title_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label titleText_;
  Gtk::Box* controls_ = nullptr;  // the list's header
  std::unique_ptr<parts::RowList> list_;
  ui::RebuildSoon pendingRebuild_{[this] { rebuild(); }, Glib::PRIORITY_DEFAULT_IDLE};
  platform::Subscription account_;
  platform::Subscription activity_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::study::pages
