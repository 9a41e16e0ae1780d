/*
 * Builds the Developer Portal and the three pages its tiles open, out of the shared workspace
 * blocks. Each page fills a column with a card and its rows or draft, then hands the column over
 * to a WorkspaceScaffold. A tile calls its page builder when tapped and pushes the result through
 * openPage, so pages are made on demand. Drafts sit in text controllers held by the page objects,
 * and the buttons under them change a status line without reaching a service, file or note store.
 * Objects that hold a draft delete their children before the controller goes.
 */
#include <diro/desktop/pages/throne_workspaces.h>

#include "workspace_blocks.h"

#include <diro/ui/column_parts.h>
#include <diro/ui/text_field.h>

namespace diro::desktop {
namespace {

using namespace workspaces;

// A page with one draft, its button and its status: the Developer AI question and the note
// for the note writer. The draft lives and ends with the page.
class DeveloperDraftPage : public Gtk::Box {
 public:
  // What tells one draft page from another. The designated initializers below have to follow this
  // member order, or they do not compile.
  struct Wording {
    std::string key, title, icon;
    std::string cardOverline, cardHeadline, cardBody;
    DraftAction action;
  };
  // The card and the draft go in before the column is moved into the scaffold, which leaves the
  // pointer here empty. The wording may end with this constructor: the button's handler has its
  // own copies of the two status sentences and refers to draft_ alone.
  explicit DeveloperDraftPage(Wording wording) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    column->pack_start(*Gtk::make_managed<GraceCard>(wording.cardOverline, wording.cardHeadline, wording.cardBody),
                       Gtk::PACK_SHRINK);
    appendDraftAction(*column, draft_, wording.action);
    pack_start(*Gtk::make_managed<WorkspaceScaffold>(wording.key, wording.title, "DEVELOPER PORTAL",
                                                     wording.icon, std::move(column)),
               Gtk::PACK_EXPAND_WIDGET);
    // GTK 3 widgets start hidden, so without this the packed tree would stay invisible.
    show_all_children();
  }
  // The base box would let go of its children only after draft_ is destroyed, while the button's
  // handler still refers to it. Deleting the children here turns that order round. get_children
  // returns a list of its own, so the loop is not disturbed as widgets leave the box.
  ~DeveloperDraftPage() override {
    for (Gtk::Widget* child : get_children()) delete child;
  }

 private:
  platform::TextEditingController draft_;
};

// The press is answered from the draft alone: a blank one shows .empty, other text shows .filled,
// and the text stays in the field both times.
std::unique_ptr<Gtk::Widget> developerAiPage() {
  return std::make_unique<DeveloperDraftPage>(DeveloperDraftPage::Wording{
      .key = "developer-ai-screen",
      .title = "Developer AI",
      .icon = "chat-message-new-symbolic",
      .cardOverline = "CANONICAL PIPELINE",
      .cardHeadline = "Ask through the corpus",
      .cardBody = " Native Vuduvavion shows its response.",
      .action = {.field = {.key = "developer-ai-question",
                           .label = "Developer AI question",
                           .hint = "Ask about Orvonix OS…",
                           .minLines = 3,
                           .maxLines = 6,
                           .unfocusOnTapOutside = true},
                 .button = "ASK DEVELOPER AI",
                 .icon = "mail-send-symbolic",
                 .buttonKey = "developer-ai-send",
                 .statusKey = "developer-ai-screen-status",
                 .filled = "Developer AI adapter is not connected. Nothing was sent.",
                 .empty = "Write a Developer AI question first."}});
}

// Unlike the question page, this one leaves unfocusOnTapOutside at its default. Another tap on the
// portal's tile builds a new page with a controller of its own, so an earlier draft does not come
// back.
std::unique_ptr<Gtk::Widget> developerNotesPage() {
  return std::make_unique<DeveloperDraftPage>(DeveloperDraftPage::Wording{
      .key = "developer-notes-screen",
      .title = "Developer Notes",
      .icon = "x-office-document-symbolic",
      .cardOverline = "PERSISTENCE BOUNDARY",
      .cardHeadline = "Keep verified responses",
      .cardBody = "The original Developer Portal stores confirmed Developer AI responses in developer_notes. A "
                  "connected writer owns durable storage in Native Vuduvavion.",
      .action = {.field = {.key = "developer-notes-input",
                           .label = "Developer note",
                           .hint = "Keep a verified response or test note…",
                           .minLines = 4,
                           .maxLines = 8},
                 .button = "SAVE THROUGH NOTE WRITER",
                 .icon = "document-save-symbolic",
                 .buttonKey = "developer-notes-save",
                 .statusKey = "developer-notes-screen-status",
                 .filled = "Note writer is not connected. The draft remains on this screen.",
                 .empty = "Write a developer note first."}});
}

// The corpus the full renderer would read, described; no file is opened.
class DeveloperCorpusPage : public Gtk::Box {
 public:
  // No child refers back to a member of this page, so it needs no destructor like that of
  // DeveloperDraftPage.
  DeveloperCorpusPage() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->pack_start(*Gtk::make_managed<GraceCard>(
                           "ORIGINAL SOURCE", "assets/unified.json",
                           "The full renderer loads and decodes the bundled corpus, scores matching paragraphs, and "
                           "limits retrieved context before calling Developer AI."),
                       Gtk::PACK_SHRINK);
    // The column has no spacing of its own, so this gap sets the card apart; the rows below bring
    // their own bottom margin of 8.
    column->pack_start(ui::verticalGap(14), Gtk::PACK_SHRINK);
    // An empty key leaves a row without one. The Service row has a key, so its labels are named
    // developer-corpus-service-label and developer-corpus-service-value.
    struct Row {
      const char* label;
      const char* value;
      const char* key;
    };
    for (const Row& row : {Row{"Asset", "assets/unified.json", ""},
                           Row{"Retrieval", "Exact query and keyword paragraph scoring", ""},
                           Row{"Memory", "Last six conversation messages", ""},
                           Row{"Service", "OsService.developer through OsAiProxy", "developer-corpus-service"},
                           Row{"Divizivir status", "Adapter required; no synthetic corpus result", ""}}) {
      column->pack_start(*Gtk::make_managed<DiagnosticRow>(row.label, row.value, row.key), Gtk::PACK_SHRINK);
    }
    pack_start(*Gtk::make_managed<WorkspaceScaffold>("developer-corpus-screen", "Knowledge Corpus", "DEVELOPER PORTAL",
                                                     "text-x-generic-symbolic", std::move(column)),
               Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
  }
};

}  // namespace

// Both arguments are text for two of the rows further down; they have no say in which tiles appear
// or what those open.
DiroLiteDeveloper::DiroLiteDeveloper(std::string platform, std::string bridgeLabel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  column->pack_start(*Gtk::make_managed<GraceCard>(
                         "DEVELOPER PORTAL", "Developer AI navigator",
                         "The original flow retrieves the bundled unified corpus, queries the Developer AI service "
                         "with recent conversation memory, and keeps confirmed responses as notes."),
                     Gtk::PACK_SHRINK);
  struct Tile {
    const char* key;
    const char* title;
    const char* subtitle;
    const char* icon;
    // A plain function pointer, so a builder cannot capture anything; what it returns belongs to
    // the caller.
    std::unique_ptr<Gtk::Widget> (*page)();
    const char* route;
  };
  // The corpus lambda spells out unique_ptr<Gtk::Widget> because a lambda converts to this pointer
  // type only with the very same return type. With make_unique<DeveloperCorpusPage>() it would
  // deduce another one and not compile.
  for (const Tile& tile :
       {Tile{"developer-open-ai", "Developer AI", "Corpus retrieval, recent memory, and service query",
             "chat-message-new-symbolic", &developerAiPage, "developer-ai"},
        Tile{"developer-open-corpus", "Knowledge Corpus", "Bundled unified.json retrieval boundary",
             "text-x-generic-symbolic", [] { return std::unique_ptr<Gtk::Widget>(new DeveloperCorpusPage()); },
             "developer-corpus"},
        Tile{"developer-open-notes", "Developer Notes", "Local draft and connected persistence boundary",
             "x-office-document-symbolic", &developerNotesPage, "developer-notes"}}) {
    // Copies for the handler: tile refers into a braced list that is gone after the loop, while
    // the tap comes later. A tap on Knowledge Corpus then runs page() and pushes the result under
    // the name developer-corpus.
    auto page = tile.page;
    std::string route = tile.route;
    column->pack_start(*Gtk::make_managed<DizododavTile>(tile.key, tile.title, tile.subtitle, tile.icon,
                                                         [this, page, route] { openPage(*this, page(), route); }),
                       Gtk::PACK_SHRINK);
  }
  // The first two values come from the constructor's arguments; the three that say Off are fixed
  // text, not settings read from somewhere.
  for (const auto& [label, value] : std::vector<std::pair<std::string, std::string>>{
           {"Operating system", platform},
           {"Adapter boundary", bridgeLabel},
           {"Blur", "Off"},
           {"3D scenes", "Off"},
           {"Continuous animation", "Off"}}) {
    column->pack_start(*Gtk::make_managed<DiagnosticRow>(label, value), Gtk::PACK_SHRINK);
  }
  column->pack_start(sectionLabel("LOCAL SESSION NOTE"), Gtk::PACK_SHRINK);
  // note_ belongs to this widget and not to a pushed page, so opening and leaving the pages above
  // does not touch the text. The button writes a sentence under itself; it makes no copy of the
  // note.
  appendDraftAction(*column, note_,
                    {.field = {.key = "developer-note",
                               .label = "Development note",
                               .hint = "Record the next verified test…",
                               .minLines = 4,
                               .maxLines = 8,
                               .unfocusOnTapOutside = true},
                     .button = "HOLD NOTE",
                     .icon = "document-save-symbolic",
                     .buttonKey = "developer-hold-note",
                     .statusKey = "developer-status",
                     .filled = "Development note held for this session.",
                     .empty = "Write a development note first."});
  pack_start(*Gtk::make_managed<WorkspaceScaffold>("developer-screen", "Developer Portal", "THE TRUTH REVEALED",
                                                   "utilities-terminal-symbolic", std::move(column)),
             Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// The same order as in DeveloperDraftPage: the note's field and handler go while note_ still
// exists.
DiroLiteDeveloper::~DiroLiteDeveloper() {
  for (Gtk::Widget* child : get_children()) delete child;
}

}  // namespace diro::desktop
