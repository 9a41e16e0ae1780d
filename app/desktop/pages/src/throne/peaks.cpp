/*
 * Lists reflection pathways and opens the pressed one as a page of numbered questions with a text
 * field. Rows, questions and the ids under which reflections are stored come from one static
 * table. A press runs openPath as a coroutine: it pushes a PeakDetail filled with the earlier
 * text, waits for that route to close, then stores the returned text and marks the row. The text
 * travels back as the route's result, so the detail page needs no link to the list. Rows are
 * matched to pathways by index, so both must keep the same order.
 */
#include <diro/desktop/pages/throne_room.h>

#include "suite_blocks.h"

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>

namespace diro::desktop {
namespace {

constexpr const char* kLandscape = "weather-few-clouds-symbolic";
constexpr throne::CardTint kKeptTint{0xFFDDF0EA, 0xFFEAE1F6};

// Goes through Glib::ustring so that letters outside ASCII are capitalised too, which a
// byte-by-byte toupper would not do in UTF-8.
std::string upperCased(const std::string& text) { return Glib::ustring(text).uppercase(); }

// One pathway's questions and its reflection field. KEEP REFLECTION closes the page with the
// trimmed text; a blank text keeps the page open with a note instead.
class PeakDetail : public Gtk::Box {
 public:
  PeakDetail(const DiroPeakPath& path, std::string initialReflection)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), controller_(std::move(initialReflection)) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    column->pack_start(*Gtk::make_managed<throne::IntroCard>(upperCased(path.title), path.summary,
                                                             "Move through these questions without rushing."),
                       Gtk::PACK_SHRINK);
    // Numbering starts at 1 for both the label and the key, so the first question is keyed
    // peaks-question-1. The label pointers are kept for restyle; the labels belong to their rows.
    for (std::size_t i = 0; i < path.questions.size(); ++i) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      Gtk::Label& number = throne::throneLabel(std::to_string(i + 1));
      number.set_valign(Gtk::ALIGN_START);
      numbers_.push_back(&number);
      row->pack_start(number, Gtk::PACK_SHRINK);
      Gtk::Label& question = throne::throneLabel(path.questions[i], "peaks-question-" + std::to_string(i + 1));
      questions_.push_back(&question);
      row->pack_start(question, Gtk::PACK_EXPAND_WIDGET);
      column->pack_start(*Gtk::make_managed<throne::WorkspaceCard>(*row, std::nullopt, 14), Gtk::PACK_SHRINK);
    }
    ui::TextFieldOptions field = throne::fieldDecoration("peaks-reflection");
    field.minLines = 5;
    field.maxLines = 10;
    column->pack_start(*Gtk::make_managed<ui::MultilineTextField>(controller_, field), Gtk::PACK_SHRINK);
    auto* keep = Gtk::make_managed<Gtk::Button>("KEEP REFLECTION");
    ui::setKey(*keep, "peaks-save-reflection");
    keep->get_style_context()->add_class("diro-filled");
    keep->signal_clicked().connect([this] { keepReflection(); });
    column->pack_start(*keep, Gtk::PACK_SHRINK);
    column->pack_start(validationSlot_, Gtk::PACK_SHRINK);
    // The column is moved away here, so everything on the page has to be packed before this call.
    pack_start(*Gtk::make_managed<throne::SuiteScaffold>("peaks-path-detail", path.title, "Peak pathway", kLandscape,
                                                         std::move(column), true),
               Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
    restyle();
  }

 private:
  // Closing the route with the text is what resumes openPath, which stores the value as it is, so
  // the blank check has to happen here.
  void keepReflection() {
    const std::string text(platform::diroTrimSpaceAndMark(controller_.text()));
    if (!text.empty()) {
      ui::Route* route = ui::Route::maybeOf(*this);
      // Without an active route there is nothing to hand the text to, and the press does nothing.
      if (route && route->isActive()) route->close(text);
      return;
    }
    // Repeated blank presses replace the note rather than stack another. get_children returns its
    // own vector, so deleting the widgets while walking it does not disturb the loop.
    for (Gtk::Widget* old : validationSlot_.get_children()) delete old;
    auto* note = Gtk::make_managed<throne::BoundaryCard>(
        "document-edit-symbolic", "Write a reflection before keeping this pathway.", "peaks-reflection-validation-text");
    ui::setKey(*note, "peaks-reflection-validation");
    validationSlot_.pack_start(*note, Gtk::PACK_SHRINK);
    validationSlot_.show_all();
  }

  void restyle() {
    const throne::ThroneInk ink = throne::throneInkOf(*this, dashboard::diroCommunityPalette(*this));
    for (Gtk::Label* number : numbers_) {
      // Tabular figures give each digit the same width, so the questions beside 1, 2 and 3 start
      // at the same x.
      throne::setTextLook(*number, {.colour = ink.action, .pixelSize = 18, .weight = 800, .tabularFigures = true});
    }
    for (Gtk::Label* question : questions_) throne::setTextLook(*question, {.colour = ink.ink, .pixelSize = 15});
  }

  platform::TextEditingController controller_;
  std::vector<Gtk::Label*> numbers_;
  std::vector<Gtk::Label*> questions_;
  Gtk::Box validationSlot_{Gtk::ORIENTATION_VERTICAL};
  // Declared last so that it is destroyed first, while the label vectors its callback reads still
  // exist.
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

}  // namespace

// The vector is built once and lives until the program ends, so pointers and references to its
// entries stay valid in click handlers and across coroutine waits. An id must be unique: it is the
// key of the stored reflection and part of the widget keys.
const std::vector<DiroPeakPath>& diroPeakPaths() {
  static const std::vector<DiroPeakPath> paths = {
      {"clarity", "Clarity", "Separate what is urgent from what is important.",
       {"What deserves attention first?", "What can wait without harm?", "What truth makes the next step clearer?"}},
      {"courage", "Courage", "Name the faithful action that feels difficult.",
       {"What fear is asking to lead?", "What would faithful courage look like?", "Who can stand beside you?"}},
      {"service", "Service", "Turn insight into care for another person.",
       {"Who needs practical care?", "What can you offer today?", "How will you know the work is complete?"}},
  };
  return paths;
}

// Points at the parts showKept changes; the widgets are owned by their containers, not by this
// struct. Entry i of rows_ belongs to entry i of diroPeakPaths.
struct DiroLitePeaks::PathRow {
  throne::WorkspaceCard* card = nullptr;
  ui::TintedIcon* chevron = nullptr;
  ui::TintedIcon* kept = nullptr;
};

DiroLitePeaks::DiroLitePeaks() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  column->pack_start(*Gtk::make_managed<throne::IntroCard>(
                         "PATHWAYS", "Rise through one clear question",
                         "Choose a path, consider each prompt, and keep one reflection for this session."),
                     Gtk::PACK_SHRINK);
  const throne::ThroneInk ink = throne::throneInkOf(*this, nullptr);
  for (const DiroPeakPath& path : diroPeakPaths()) {
    auto rowState = std::make_unique<PathRow>();
    auto* button = Gtk::make_managed<Gtk::Button>();
    ui::setKey(*button, "peaks-path-" + path.id);
    button->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_border_width(12);
    row->pack_start(*Gtk::make_managed<throne::IconSeal>(kLandscape, 46), Gtk::PACK_SHRINK);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    titles->pack_start(throne::throneLabel(path.title, "peaks-title-" + path.id), Gtk::PACK_SHRINK);
    titles->pack_start(throne::throneLabel(path.summary, "peaks-summary-" + path.id), Gtk::PACK_SHRINK);
    row->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    rowState->chevron = Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 20, ink.action);
    rowState->kept = Gtk::make_managed<ui::TintedIcon>("emblem-ok-symbolic", 22, ink.action);
    ui::setKey(*rowState->kept, "peaks-kept-" + path.id);
    // Keeps show_all_children from revealing the tick; showKept shows it explicitly.
    rowState->kept->set_no_show_all(true);
    row->pack_start(*rowState->chevron, Gtk::PACK_SHRINK);
    row->pack_start(*rowState->kept, Gtk::PACK_SHRINK);
    button->add(*row);
    const DiroPeakPath* opened = &path;
    button->signal_clicked().connect([this, opened] { lifetime_.spawn(openPath(*opened), "Opening a Peaks pathway"); });
    // No padding here: the row's own border of 12 lies inside the button, so presses near the
    // card's edge still count.
    rowState->card = Gtk::make_managed<throne::WorkspaceCard>(*button, std::nullopt, 0);
    column->pack_start(*rowState->card, Gtk::PACK_SHRINK);
    rows_.push_back(std::move(rowState));
  }
  pack_start(*Gtk::make_managed<throne::SuiteScaffold>("peaks-screen", "Peaks", "Choose a pathway", kLandscape,
                                                       std::move(column), true),
             Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// Defined here because destroying rows_ needs the complete PathRow, which the class only declares.
DiroLitePeaks::~DiroLitePeaks() = default;

platform::Task<void> DiroLitePeaks::openPath(const DiroPeakPath& path) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
  if (!navigator) co_return;
  auto found = reflections_.find(path.id);
  // An earlier reflection is put back in the field, so pressing the row again edits it; the first
  // visit starts empty.
  auto detail = std::make_unique<PeakDetail>(path, found == reflections_.end() ? std::string() : found->second);
  ui::RouteResult closed = navigator->push(dashboard::diroSpiritRoute(std::move(detail)));
  std::optional<std::string> kept = co_await closed.as<std::string>();
  // The page may be gone by the time the wait ends, so the ticket is checked before any member is
  // touched.
  ticket.check();
  if (!kept) co_return;  // left by back: the earlier reflection stays
  reflections_[path.id] = *kept;
  showKept(path);
}

// For the pathway "courage" the match is at i = 1, so rows_[1] swaps its arrow for the tick and
// takes the kept tint. Calling it again for the same pathway changes nothing.
void DiroLitePeaks::showKept(const DiroPeakPath& path) {
  const auto& paths = diroPeakPaths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].id != path.id) continue;
    rows_[i]->chevron->hide();
    rows_[i]->kept->show();
    rows_[i]->card->setTint(kKeptTint);
  }
}

}  // namespace diro::desktop
