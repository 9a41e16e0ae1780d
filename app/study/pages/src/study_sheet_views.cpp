// What the study sheet shows: its controls above the list, the source and concordance views
// of the active study type, and the Elvar passages below them.

#include "study_sheet.h"

#include <diro/platform/text_helpers.h>
#include <diro/study/dizododav_library.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/expander.h>
#include <gtkmm/image.h>

#include <glibmm/main.h>

namespace diro::study::pages {

namespace {

// The order here is the order in the type list, and a type left out could not be chosen there. The
// list's values come from the enum's own numbers, so reordering this array changes only what is
// seen.
constexpr StudyType kTypes[] = {StudyType::commentary,   StudyType::concordance,  StudyType::lexicon,
                                StudyType::dictionary,   StudyType::translations, StudyType::original};

// The list's key of a passage's row, which the list gives the card it holds.
std::string passageRowKey(const std::string& verseKey) { return "passage-" + verseKey; }

std::string lowerCased(std::string_view text) { return platform::diroLowerCased(std::string(text)); }

// Returned as a Gtk::Widget so that a row's builder can hand it on as it is; a caller that fills
// it has to cast it back to Gtk::Box.
std::unique_ptr<Gtk::Widget> column(int spacing = 4) {
  return std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
}

// A selectable, wrapping text.
Gtk::Label& selectable(const std::string& text) {
  Gtk::Label& label = ui::wrappingLabel(text, "diro-body-medium");
  label.set_selectable(true);
  return label;
}

}  // namespace

// A row of plain text. The builder holds its own copy of the text because the list may run it long
// after the caller's string is gone.
StudySheet::Row StudySheet::message(const std::string& key, const std::string& text) {
  return {key, [text] {
            auto box = column();
            // The cast holds because column() makes a Gtk::Box and nothing else.
            static_cast<Gtk::Box&>(*box).pack_start(ui::wrappingLabel(text, "diro-body-medium"), Gtk::PACK_SHRINK);
            return box;
          }};
}

// Handlers set their fields first and then call this, so that the later rebuild reads the new
// values.
void StudySheet::changed() {
  // Never inside the handler of the control that changed: the controls are built again.
  pendingRebuild_.ask();
}

// Builds the whole sheet from the fields: title, controls, then rows. buildControls() fills the
// header at once, but only collects the rows, whose widgets the list builds from their closures.
void StudySheet::rebuild() {
  // This run already shows everything a waiting rebuild would have shown, so that one is dropped.
  pendingRebuild_.cancel();
  // Asked before anything is read or drawn, so that after a change of owner no new controls or
  // rows are built.
  if (accountChangedNow()) {
    buildAccountChanged();
    return;
  }
  titleText_.set_text(effectiveQuery());
  // topicField_ belongs to the sheet and outlives the controls. It has to leave its parent before
  // the next line destroys the children, or the field would go with them and lose its text and
  // focus.
  if (topicField_ && topicField_->get_parent()) topicField_->get_parent()->remove(*topicField_);
  ui::removeAndDestroyChildren(*controls_);
  std::vector<Row> rows;
  buildControls(rows);
  controls_->show_all();
  list_->setRows(std::move(rows));
}

// Replaces the sheet's content for good: there is no way back from here, only the Close button.
void StudySheet::buildAccountChanged() {
  // rebuild() may come here again after the change; the panel's key shows that it already stands,
  // and a second one is not added.
  if (ui::findByKey(*this, "study-account-changed", ui::Reach::all)) return;
  // The old children are hidden, not destroyed, since the title and the list are members and
  // controls_ still points into the list. The panel is packed after this loop and so stays
  // visible.
  for (Gtk::Widget* child : get_children()) child->hide();
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  ui::setKey(*panel, "study-account-changed");
  panel->set_size_request(-1, 220);
  panel->set_border_width(24);
  panel->pack_start(ui::wrappingLabel("Your account changed. Open a fresh study to continue.", "diro-title-medium"),
                    Gtk::PACK_SHRINK);
  Gtk::Button& close = parts::button("Close", "study-account-changed-close", "diro-filled");
  close.signal_clicked().connect([this] {
    // Outside a route there is nothing to close, and the tap does nothing.
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
  });
  panel->pack_start(close, Gtk::PACK_SHRINK);
  pack_start(*panel, Gtk::PACK_SHRINK);
  panel->show_all();
}

// Fills the header and collects the rows below it. The steps go from general to particular: study
// type, commentary or source, state of the free reference, then the content. Two early returns end
// it: while searching, and for the concordance, which has its own panel.
void StudySheet::buildControls(std::vector<Row>& rows) {
  std::vector<std::pair<std::string, std::string>> types;
  for (StudyType type : kTypes) types.emplace_back(std::to_string(static_cast<int>(type)), labelOf(type));
  controls_->pack_start(parts::labelled("Study type", parts::dropDown("study-type-list", types,
                                                                      std::to_string(static_cast<int>(type_)),
                                                                      [this](const std::string& value) {
                                                                        // The value is the enum's number as text and is
                                                                        // turned back the same way: concordance is listed as
                                                                        // "1", and picking it gives stoi("1") = 1, which is
                                                                        // StudyType::concordance.
                                                                        selectType(static_cast<StudyType>(std::stoi(value)));
                                                                      })),
                        Gtk::PACK_SHRINK);

  // The list of commentaries is for a passage. While a concordance word is set it is left out, and
  // the source list below may take its place.
  if (type_ == StudyType::commentary && !concordanceWord_) {
    std::vector<std::pair<std::string, std::string>> commentaries;
    for (const DizododavCommentary& commentary : DizododavCommentaries::all()) {
      commentaries.emplace_back(commentary.id, commentary.label);
    }
    controls_->pack_start(parts::labelled("Commentary", parts::dropDown("study-commentary-list", commentaries,
                                                                        commentary_, [this](const std::string& id) {
                                                                          selectCommentary(id);
                                                                        })),
                          Gtk::PACK_SHRINK);
  }

  const std::vector<StudyModule> found = sources();
  const std::optional<StudyModule> module = activeModule();
  // The concordance never gets this list, as concordancePanel() has its own. Commentary gets it
  // only with a word set and at least one source found; the other four types get it even with no
  // source.
  if (type_ != StudyType::concordance && (type_ != StudyType::commentary || (concordanceWord_ && !found.empty()))) {
    std::vector<std::pair<std::string, std::string>> items;
    // Translations can fall back on the Elvar itself, so it is always on offer. For the other
    // types "none" stands in only when no source was found. With no modules, translations list
    // just "Elvar" and lexicon just "Optional source".
    if (type_ == StudyType::translations) items.emplace_back("elvar", "Elvar");
    if (found.empty() && type_ != StudyType::translations) items.emplace_back("none", "Optional source");
    for (const StudyModule& source : found) items.emplace_back(source.manifest().id(), source.manifest().title());
    const std::string selected = type_ == StudyType::translations && !module ? std::string("elvar")
                                 : module                                     ? module->manifest().id()
                                                                              : std::string("none");
    Gtk::ComboBoxText& list =
        parts::dropDown("study-source-list", items, selected, [this](const std::string& id) { selectSource(id); });
    list.set_sensitive(!found.empty());
    controls_->pack_start(parts::labelled("Source", list), Gtk::PACK_SHRINK);
  }

  if (type_ == StudyType::commentary) {
    controls_->pack_start(ui::wrappingLabel("Free historical reference · author and license retained", "diro-body-small"),
                          Gtk::PACK_SHRINK);
    // The numbering note needs a verse to speak of, so it is left out without a selected passage
    // and while a word is being studied.
    if (selected_ && !concordanceWord_) {
      controls_->pack_start(ui::wrappingLabel("Historical source reference: " + effectiveQuery() +
                                             " (standard numbering). It may differ from the selected Elvar passage.",
                                         "diro-body-small"),
                            Gtk::PACK_SHRINK);
    }
    if (referenceLoading_) controls_->pack_start(parts::thinProgress("study-reference-loading"), Gtk::PACK_SHRINK);
    // The error and its retry button come and go together, both depending on referenceError_
    // alone; the rebuild after it is cleared leaves both out.
    if (referenceError_) {
      Gtk::Label& error = ui::wrappingLabel(*referenceError_, "diro-body-medium");
      ui::setKey(error, "study-reference-error");
      controls_->pack_start(error, Gtk::PACK_SHRINK);
      Gtk::Button& retry = parts::button("Retry free reference", "study-reference-retry", "diro-outlined");
      retry.signal_clicked().connect([this] { lifetime_.spawn(loadFreeReference(), "Loading the free reference"); });
      controls_->pack_start(retry, Gtk::PACK_SHRINK);
    }
  }

  // Until the search ends the rows stay empty, so the list shows only its header. The controls
  // above are already built, so the user can change the type meanwhile.
  if (searching_) {
    controls_->pack_start(parts::thinProgress("study-searching"), Gtk::PACK_SHRINK);
    return;
  }
  // The concordance fills the rows by itself and returns here, so the passages are not listed
  // under it.
  if (type_ == StudyType::concordance) {
    concordancePanel(module, rows);
    return;
  }
  // Without a module, commentary adds no message of its own: its progress bar or error already
  // stands in the header. The other types say what is shown instead or what could be added.
  if (!module) {
    if (type_ == StudyType::translations) {
      rows.push_back(message("study-message-translations", "The passages below retain the exact sealed Elvar."));
    } else if (type_ != StudyType::commentary) {
      rows.push_back(message("study-message-optional", std::string("Add an optional ") + lowerCased(labelOf(type_)) +
                                                           " source from the study library."));
    }
  } else {
    resourceViews(*module, rows);
  }
  // The passages follow whatever the source gave, also when it gave nothing.
  passageRows(rows);
}

// Adds a module's rows: first its details with attribution and license, then either lexicon
// matches or source entries. Also used by concordancePanel() for a topical source.
void StudySheet::resourceViews(const StudyModule& module, std::vector<Row>& rows) {
  const StudyModuleManifest& manifest = module.manifest();
  // Worked out now, not in the builder, so that the notice fits the query and passage of this
  // rebuild even if the row is built later.
  std::optional<std::string> referenceNotice =
      inputs_.repository->resourceReferenceNotice(module, resourceQuery_, selected_);
  // The manifest is captured by copy. The reference above points into a module that is a local of
  // buildControls() and is gone once the rebuild ends.
  rows.push_back({"source-details-" + manifest.id(), [manifest, referenceNotice] {
                    auto expander = std::make_unique<Gtk::Expander>("Source details");
                    expander->get_style_context()->add_class("diro-expansion-tile");
                    ui::setKey(*expander, "source-details");
                    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
                    body->pack_start(ui::wrappingLabel(manifest.attribution(), "diro-body-small"), Gtk::PACK_SHRINK);
                    body->pack_start(ui::wrappingLabel(manifest.license() + " · " + manifest.sourceUrl(), "diro-body-small"),
                                     Gtk::PACK_SHRINK);
                    if (referenceNotice) body->pack_start(ui::wrappingLabel(*referenceNotice, "diro-body-small"), Gtk::PACK_SHRINK);
                    expander->add(*body);
                    return expander;
                  }});

  if (manifest.type() == StudyModuleType::lexicon) {
    rows.push_back(message("lexicon-heading", "Keyword / Strong’s matches"));
    // The lexicon is asked with the effective query, whereas the notice above is made from
    // resourceQuery_.
    const std::vector<StudyLexeme> matches = inputs_.repository->lexicon(effectiveQuery(), manifest.id());
    if (matches.empty()) {
      rows.push_back(message("lexicon-none",
                             "No lexical match. Search an original word, gloss or Strong’s number (for example G26 or H1)."));
    }
    for (const StudyLexeme& match : matches) {
      const StudyRecord record = match.record;
      // The key takes the whole record id, while the card's title shows only its first segment;
      // two records that share that segment still get separate rows.
      rows.push_back({manifest.id() + "-" + record.id(), [record] {
                        auto card = std::make_unique<parts::Card>();
                        Gtk::Box& body = card->body();
                        body.pack_start(ui::wrappingLabel(platform::diroFirstSegment(record.id()) + " · " + record.original(),
                                                     "diro-title-medium"),
                                        Gtk::PACK_SHRINK);
                        // Pointers spare copying the strings, but need accessors that return
                        // references into the record. Empty parts are skipped so that they leave
                        // no blank line.
                        for (const std::string* line : {&record.transliteration(), &record.form(), &record.gloss()}) {
                          if (!line->empty()) body.pack_start(ui::wrappingLabel(*line, "diro-body-medium"), Gtk::PACK_SHRINK);
                        }
                        body.pack_start(ui::verticalGap(6), Gtk::PACK_SHRINK);
                        body.pack_start(selectable(record.definition()), Gtk::PACK_SHRINK);
                        return card;
                      }});
    }
    return;
  }

  const std::vector<StudyRecord> found = entries(module);
  if (found.empty()) rows.push_back(message("entries-none", "No source entry matched this selection."));
  for (const StudyRecord& record : found) {
    // The "entry-" prefix keeps these keys apart from those of lexicon matches, which start with
    // the manifest's id.
    rows.push_back({"entry-" + manifest.id() + "-" + record.id(), [record] {
                      auto card = std::make_unique<parts::Card>();
                      Gtk::Box& body = card->body();
                      // A record without a gloss is headed by its id, so the card always has a
                      // title line to tell it by.
                      body.pack_start(ui::wrappingLabel(record.gloss().empty() ? record.id() : record.gloss(), "diro-title-small"),
                                      Gtk::PACK_SHRINK);
                      for (const std::string* line : {&record.original(), &record.transliteration()}) {
                        if (!line->empty()) body.pack_start(ui::wrappingLabel(*line, "diro-body-medium"), Gtk::PACK_SHRINK);
                      }
                      // The text goes first and the definition stands in when there is none.
                      body.pack_start(selectable(record.text().empty() ? record.definition() : record.text()),
                                      Gtk::PACK_SHRINK);
                      return card;
                    }});
  }
}

// Has two faces: without a module it shows the exact-word concordance of the Elvar, with one it
// shows a topic field and that module's entries.
void StudySheet::concordancePanel(const std::optional<StudyModule>& module, std::vector<Row>& rows) {
  std::vector<std::pair<std::string, std::string>> items{{"elvar", "Elvar exact-word concordance"}};
  for (const StudyModule& source : sources()) items.emplace_back(source.manifest().id(), source.manifest().title());
  controls_->pack_start(
      parts::labelled("Concordance source",
                      parts::dropDown("concordance-source-list", items, module ? module->manifest().id() : "elvar",
                                      [this](const std::string& id) {
                                        // The reporter is optional, and calling an empty
                                        // std::function would throw.
                                        if (inputs_.interaction) inputs_.interaction();
                                        sourceId_ = id;
                                        // A source needs something to look up. If the topic is
                                        // empty or only spaces, the sheet's own query is taken
                                        // over; a topic already typed is kept when the source
                                        // changes.
                                        if (platform::diroTrimmedText(resourceQuery_).empty()) {
                                          resourceQuery_ = effectiveQuery();
                                        }
                                        changed();
                                      })),
      Gtk::PACK_SHRINK);
  controls_->pack_start(ui::verticalGap(12), Gtk::PACK_SHRINK);
  if (!module) {
    // Forgetting the module makes the topic field take resourceQuery_ again when the user comes
    // back to a topical source, even the same one.
    topicModule_.reset();
    elvarConcordancePanel(rows);
    return;
  }
  controls_->pack_start(ui::wrappingLabel("Topical Scripture references from the historical source. Source numbering is "
                                     "retained; it is not automatically aligned to Elvar.",
                                     "diro-body-small"),
                        Gtk::PACK_SHRINK);
  controls_->pack_start(ui::verticalGap(8), Gtk::PACK_SHRINK);
  // Built once and packed again at each rebuild. A new field each time would lose the cursor at
  // every letter, since typing itself asks for a rebuild.
  if (!topicField_) {
    topicField_ = std::make_unique<ui::TextField>(
        topic_, ui::TextFieldOptions{.key = "concordance-topic",
                                     .label = "Find a topic",
                                     .hint = "For example: faith, prayer, love",
                                     .onChanged = [this](const std::string& text) {
                                       if (inputs_.interaction) inputs_.interaction();
                                       // The fields are set here, but the rebuild waits: run at
                                       // once, it would take this field out of its parent in the
                                       // middle of its own handler.
                                       resourceQuery_ = text;
                                       changed();
                                     }});
  }
  // The text is set only when the module changes. Setting it at every rebuild would interfere with
  // the user's typing; an unset topicModule_ also counts as a change.
  if (topicModule_ != module->manifest().id()) {
    topicModule_ = module->manifest().id();
    topic_.setText(resourceQuery_);
  }
  controls_->pack_start(*topicField_, Gtk::PACK_SHRINK);
  resourceViews(*module, rows);
}

// Shows the words to choose from, then the count and verses of the chosen one. It only reads
// concordance_; the lookup starts from chooseConcordanceWord().
void StudySheet::elvarConcordancePanel(std::vector<Row>& rows) {
  // With a passage selected the words come from the first passage's text, otherwise from the query
  // as it was opened.
  const std::string& source = !selected_ || passages_.empty() ? inputs_.query : passages_.front().text();
  std::vector<std::pair<std::string, std::string>> candidates = candidateWords(source);
  // The chosen word may come from elsewhere, such as a tap in another verse. If the text is "God
  // is love" and the word is "Grace", ("grace", "Grace") is added at the end, so that the list can
  // show it as selected.
  if (concordanceWord_) {
    const std::string lower = lowerCased(*concordanceWord_);
    const bool present =
        std::any_of(candidates.begin(), candidates.end(), [&](const auto& entry) { return entry.first == lower; });
    if (!present) candidates.emplace_back(lower, *concordanceWord_);
  }
  // Values are lower case, so the chosen word is lowered before it is matched: "Love" selects the
  // entry "love". The handler therefore receives the lower-case form too.
  Gtk::ComboBoxText& words =
      parts::dropDown("concordance-word-list", candidates, concordanceWord_ ? lowerCased(*concordanceWord_) : "",
                      [this](const std::string& word) { chooseConcordanceWord(word); }, "Choose a word");
  controls_->pack_start(parts::labelled("Word to find", words), Gtk::PACK_SHRINK);
  controls_->pack_start(ui::verticalGap(12), Gtk::PACK_SHRINK);
  // Returns before the count, so that no total or verses appear while a lookup is running.
  if (concordanceLoading_) {
    controls_->pack_start(parts::thinProgress("concordance-loading"), Gtk::PACK_SHRINK);
    return;
  }
  // With no result yet the line reads 0 and no verses follow.
  const std::int64_t total = concordance_ ? concordance_->total : 0;
  Gtk::Label& totalLine = ui::wrappingLabel(std::to_string(total) + " exact-word matches · Elvar", "diro-title-small");
  ui::setKey(totalLine, "concordance-total");
  controls_->pack_start(totalLine, Gtk::PACK_SHRINK);
  if (!concordance_) return;
  for (const bible::ElvarVerse& verse : concordance_->verses) {
    const std::string key = "concordance-verse-" + verse.reference().key();
    rows.push_back({key, [this, verse, key] { return verseTile(verse, key); }});
  }
  // The total can exceed the verses held. With 200 verses held and a total of 350, the line above
  // says 350 and this one says the first 200 are shown; when both are equal it is left out. The
  // cast keeps the comparison signed.
  if (static_cast<std::int64_t>(concordance_->verses.size()) < total) {
    rows.push_back(message("concordance-showing", "Showing the first " + std::to_string(concordance_->verses.size()) +
                                                      " exact-word matches."));
  }
}

// A verse as a button that selects it, used for concordance hits and for the neighbours of a
// passage. The caller gives the key, so each place can mark its own tiles.
std::unique_ptr<Gtk::Widget> StudySheet::verseTile(const bible::ElvarVerse& verse, const std::string& key) {
  auto tile = std::make_unique<Gtk::Button>();
  tile->get_style_context()->add_class("diro-list-tile");
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& title = ui::wrappingLabel(inputs_.repository->bible().label(verse.reference()), "diro-list-tile-title");
  body->pack_start(title, Gtk::PACK_SHRINK);
  body->pack_start(ui::wrappingLabel(verse.text(), "diro-list-tile-subtitle"), Gtk::PACK_SHRINK);
  tile->add(*body);
  ui::setKey(*tile, key);
  // The verse is captured by value, because the list it came from may be replaced while the tile
  // still stands.
  tile->signal_clicked().connect([this, verse] { selectPassage(verse); });
  tile->show_all();
  return tile;
}

void StudySheet::passageRows(std::vector<Row>& rows) {
  if (passages_.empty()) {
    rows.push_back(message("passages-none", "No Elvar passage matched. Try a word or exact reference."));
    return;
  }
  // The heading depends on whether a reference is selected, not on how many passages there are.
  rows.push_back(message("passages-heading", selected_ ? "Selected Elvar passage" : "Elvar passages"));
  for (const bible::ElvarVerse& verse : passages_) {
    // The key comes from the same helper that showSavedPassage() searches with; if the two
    // differed, a card on screen would no longer follow the archive.
    rows.push_back({passageRowKey(verse.reference().key()), [this, verse] { return passageCard(verse); }});
  }
  // The verses around the first passage, inside its chapter.
  std::vector<bible::ElvarVerse> adjacent;
  const bible::ElvarReference first = passages_.front().reference();
  try {
    const std::vector<bible::ElvarVerse>& chapter =
        inputs_.repository->bible().chapter(first.bookNumber(), first.chapterNumber());
    for (std::size_t i = 0; i < chapter.size(); ++i) {
      // Only the verse before and the one after are taken. For the first verse of a chapter i is
      // 0, so just the next is added; for the last, i + 1 equals the size and just the previous
      // one is. If the chapter can't be read, adjacent stays empty and the panel opens without
      // tiles.
      if (chapter[i].reference() != first) continue;
      if (i > 0) adjacent.push_back(chapter[i - 1]);
      if (i + 1 < chapter.size()) adjacent.push_back(chapter[i + 1]);
      break;
    }
  } catch (const std::exception&) {
  }
  rows.push_back({"related", [this, adjacent] {
                    auto expander = std::make_unique<Gtk::Expander>();
                    expander->get_style_context()->add_class("diro-expansion-tile");
                    ui::setKey(*expander, "related-context");
                    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
                    heading->pack_start(ui::wrappingLabel("Related passage context", "diro-title-small"), Gtk::PACK_SHRINK);
                    heading->pack_start(ui::wrappingLabel("Adjacent Elvar verses · no generated cross-references",
                                                     "diro-body-small"),
                                        Gtk::PACK_SHRINK);
                    expander->set_label_widget(*heading);
                    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
                    for (const bible::ElvarVerse& verse : adjacent) {
                      std::unique_ptr<Gtk::Widget> tile = verseTile(verse, "related-" + verse.reference().key());
                      // verseTile() gives up ownership through the unique_ptr; release() and
                      // manage() pass it to the box, which then destroys the tile along with
                      // itself.
                      body->pack_start(*Gtk::manage(tile.release()), Gtk::PACK_SHRINK);
                    }
                    expander->add(*body);
                    expander->show_all();
                    return expander;
                  }});
}

namespace {

// A passage's card. What the archive holds of its verse (saved, highlighted, a note) is shown
// again in place when it changes: a card built anew would take apart the button that the
// user may be pressing just then, and the tap would be lost.
class PassageCard : public parts::Card {
 public:
  // Takes the three buttons into its own row, but leaves that row unpacked: passageCard() adds it
  // to the body after the verse's text.
  PassageCard(std::string key, Gtk::Button& save, Gtk::Button& highlight, Gtk::Button& note)
      : key_(std::move(key)) {
    // The icon before the button's label (parts::button) says whether the verse is saved.
    if (auto* row = dynamic_cast<Gtk::Box*>(save.get_child()); row && !row->get_children().empty()) {
      // If the button has no icon in front, the pointer stays null and showSaved() just skips the
      // icon.
      saveIcon_ = dynamic_cast<Gtk::Image*>(row->get_children().front());
    }
    actions_.pack_start(save, Gtk::PACK_SHRINK);
    actions_.pack_start(highlight, Gtk::PACK_SHRINK);
    actions_.pack_start(note, Gtk::PACK_SHRINK);
  }
  Gtk::Box& actions() { return actions_; }

  // Brings tint, icon and note in line with the archive. It can be called any number of times, and
  // no value means the verse is not saved: no tint, the plain icon and no note.
  void showSaved(const std::optional<DizododavSavedPassage>& saved) {
    const bool highlighted = saved && saved->highlighted();
    setTinted(highlighted);
    if (saveIcon_) {
      saveIcon_->set_from_icon_name(saved ? "user-bookmarks-symbolic" : "bookmark-new-symbolic", Gtk::ICON_SIZE_BUTTON);
    }
    const std::string note = saved ? saved->note() : std::string();
    if (note.empty() && note_) {
      // Kept for a note written again, hidden and without its key meanwhile.
      note_->hide();
      ui::setKey(*note_, "");
    } else if (!note.empty()) {
      if (!note_) {
        // The label is made only with the first note. The card's body holds it from then on, and
        // note_ only points to it.
        note_ = &ui::wrappingLabel(note, "diro-body-small");
        note_->set_no_show_all(true);  // a list's show_all() must not bring back a removed note
        body().pack_start(*note_, Gtk::PACK_SHRINK);
        // pack_start() puts the note last, behind the buttons: reference 0, text 1, actions 2,
        // note 3. Moving it to 2 pushes the actions to 3, which is why all three must be packed
        // before the first showSaved().
        body().reorder_child(*note_, kNotePosition);
      }
      ui::setKey(*note_, "passage-note-text-" + key_);
      note_->set_text(note);
      note_->show();
    }
    ui::setKey(body(), highlighted ? "passage-highlighted-" + key_ : std::string());
  }

  // The reference and the verse's text come before the note.
  static constexpr int kNotePosition = 2;

 private:
  std::string key_;
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Image* saveIcon_ = nullptr;
  Gtk::Label* note_ = nullptr;
};

}  // namespace

// Builds a verse's card with its three actions. Each handler keeps its own copy of the verse and
// starts its task on lifetime_, so the click returns without waiting for the archive.
std::unique_ptr<Gtk::Widget> StudySheet::passageCard(const bible::ElvarVerse& verse) {
  const std::string key = verse.reference().key();
  Gtk::Button& save = parts::button("Save", "passage-save-" + key, "diro-text", "bookmark-new-symbolic");
  // Save and Highlight go through the same saveVerse(); only the last argument tells them apart,
  // and neither passes a note.
  save.signal_clicked().connect([this, verse] { lifetime_.spawn(saveVerse(verse, std::nullopt, false), "Saving a verse"); });
  Gtk::Button& highlight = parts::button("Highlight", "passage-highlight-" + key, "diro-text", "format-text-underline-symbolic");
  highlight.signal_clicked().connect(
      [this, verse] { lifetime_.spawn(saveVerse(verse, std::nullopt, true), "Highlighting a verse"); });
  Gtk::Button& note = parts::button("Ideas / notes", "passage-note-" + key, "diro-text", "accessories-text-editor-symbolic");
  // this-> is needed because the local button named note hides the method of that name.
  note.signal_clicked().connect([this, verse] { lifetime_.spawn(this->note(verse), "Writing a note"); });
  auto card = std::make_unique<PassageCard>(key, save, highlight, note);
  Gtk::Box& body = card->body();
  body.pack_start(ui::wrappingLabel(inputs_.repository->bible().label(verse.reference()), "diro-title-small"), Gtk::PACK_SHRINK);
  body.pack_start(selectable(verse.text()), Gtk::PACK_SHRINK);
  body.pack_start(card->actions(), Gtk::PACK_SHRINK);
  // Comes after the packing above, as the note's position counts on it. Without an archive the
  // card looks like that of an unsaved verse.
  card->showSaved(inputs_.archive ? inputs_.archive->passage(key) : std::nullopt);
  card->show_all();
  return card;
}

// Updates cards in place without asking for a rebuild, so the button being pressed stays whole.
void StudySheet::showSavedPassage(const std::string& key) {
  const std::optional<DizododavSavedPassage> saved = inputs_.archive ? inputs_.archive->passage(key) : std::nullopt;
  // Only the cards that are built; the others are built from the archive when they come into view.
  for (Gtk::Widget* found : ui::findAllByKey(list_->view(), passageRowKey(key), ui::Reach::all)) {
    // The search goes by key alone, so the cast passes over a widget that bears the key but isn't
    // a PassageCard.
    if (auto* card = dynamic_cast<PassageCard*>(found)) card->showSaved(saved);
  }
}

}  // namespace diro::study::pages
