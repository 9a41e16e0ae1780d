/*
 * Shows one tool's notes in a bottom sheet, using a stack with a page each for loading, failure,
 * no notes and the list. build() makes the pages and ends in reload(), which starts the coroutine
 * load(); its outcome picks the page. A deletion goes to the store first and then through the same
 * reload(), so rows are not removed by hand. Both coroutines take a ticket from lifetime_ before
 * they wait and must check it afterwards, before they touch a widget or member.
 */
#include "productivity_notebook_sheet.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/expander.h>

#include <chrono>

namespace diro::boost {
namespace {

// A share of the height left after the top and bottom padding, not of the full height.
constexpr double kSheetShare = 0.72;

std::unique_ptr<Gtk::Label> centred(const NativeLook& look, const std::string& text, ui::Argb colour,
                                    const std::string& key) {
  std::unique_ptr<Gtk::Label> label = nativeLabel(look, text, {.size = 16, .colour = colour});
  label->set_xalign(0.5);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  label->set_vexpand(true);
  label->set_margin_start(24);
  label->set_margin_end(24);
  ui::setKey(*label, key);
  return label;
}

}  // namespace

// Flooring goes to the earlier day even before 1970: one second before the epoch gives 12/31/1969,
// where cutting toward zero would give 1/1/1970.
std::string notebookDate(platform::UtcTime time) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time)};
  return std::to_string(static_cast<unsigned>(date.month())) + "/" + std::to_string(static_cast<unsigned>(date.day())) +
         "/" + std::to_string(static_cast<int>(date.year()));
}

ui::RouteResult showProductivityNotebook(const Gtk::Widget& context,
                                         std::optional<DiroProductivityNotebookStore> store, std::string heading,
                                         std::string toolId) {
  auto sheet = std::make_unique<ProductivityNotebookSheet>(std::move(store), std::move(heading), std::move(toolId));
  const ui::MediaQueryData media = ui::MediaQuery::of(context);
  // For example, a height of 720 with padding of 24 and 16 leaves 680, and 680 * 0.72 = 489.6 is
  // cut to 489.
  const double safeHeight = media.height - media.padding.top - media.padding.bottom;
  sheet->set_size_request(-1, static_cast<int>(safeHeight * kSheetShare));
  return ui::showModalBottomSheet(context, std::move(sheet),
                                  {.key = "productivity-notebook-sheet", .isScrollControlled = true});
}

// themed_ is given a callback into this object, and states_ and list_ are set to null after it in
// member order. build() must therefore not run before themed_ itself is constructed.
ProductivityNotebookSheet::ProductivityNotebookSheet(std::optional<DiroProductivityNotebookStore> store,
                                                     std::string heading, std::string toolId)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      store_(std::move(store)),
      heading_(std::move(heading)),
      toolId_(std::move(toolId)),
      themed_([this](const NativeLook& look) { build(look); }) {
  ui::setKey(*this, "productivity-notebook");
  pack_start(themed_, Gtk::PACK_EXPAND_WIDGET);
  themed_.show();
}

// Ended while the members still exist, so that a coroutine resumed later finds its ticket void and
// leaves them alone.
ProductivityNotebookSheet::~ProductivityNotebookSheet() { lifetime_.end(); }

// Makes a new label at each call, because a widget has one parent and the title is needed both on
// the empty page and as the list's header.
std::unique_ptr<Gtk::Widget> ProductivityNotebookSheet::heading() const {
  const NativeLook& look = themed_.look();
  std::unique_ptr<Gtk::Label> label = nativeLabel(look, heading_, {.size = 24, .weight = 900, .colour = look.ink});
  label->set_margin_bottom(8);
  return label;
}

// Throws away the old widgets and makes all four pages again for the given look. list_ is cleared
// at once because it pointed at a widget just destroyed; states_ gets its new value a few lines
// on. The notes stay in notes_ meanwhile.
void ProductivityNotebookSheet::build(const NativeLook& look) {
  ui::removeAndDestroyChildren(themed_.content());
  list_ = nullptr;
  auto* surface = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = look.surface});
  states_ = Gtk::make_managed<Gtk::Stack>();
  surface->add(*states_);

  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(
      dashboard::DiroAlephLoader::Options{.size = 88, .color = look.action, .label = "Loading"});
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*loader, "productivity-notebook-loading");
  // The names given to the pages here are the ones reload() and load() switch to, so they must be
  // changed together.
  states_->add(*loader, "loading");
  states_->add(*Gtk::manage(centred(look, kNotebookUnreadable, look.ink, "productivity-notebook-error").release()),
               "failed");

  auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  empty->set_border_width(20);
  empty->pack_start(*Gtk::manage(heading().release()), Gtk::PACK_SHRINK);
  empty->pack_start(*Gtk::manage(centred(look, kNotebookEmpty, look.muted, "productivity-notebook-empty").release()),
                    Gtk::PACK_EXPAND_WIDGET);
  states_->add(*empty, "empty");

  // The list reads its rows from notes_, so load() only has to fill that model; the widget is not
  // handed the notes directly.
  list_ = Gtk::make_managed<ui::ListView>(notes_, [this](int index) { return noteRow(notes_.at(index)); },
                                          ui::ListViewOptions{.header = heading(),
                                                              .rowSpacing = 8,
                                                              .padding = {20, 20, 20, 24},
                                                              .estimatedRowHeight = 72,
                                                              .dropFocusOnDrag = true});
  ui::setKey(*list_, "productivity-notebook-list");
  states_->add(*list_, "notes");
  themed_.content().add(*surface);
  // A Gtk::Stack switches only to a child that is itself visible, so this has to come before
  // reload() selects "loading".
  surface->show_all();
  reload();
}

void ProductivityNotebookSheet::reload() {
  if (!states_) return;
  // Moves on before spawning, so that the ticket load() takes belongs to the new generation and an
  // older load still waiting does not overwrite its result.
  lifetime_.nextGeneration();
  states_->set_visible_child("loading");
  lifetime_.spawn(load(), "Loading the notebook");
}

// An empty optional means failure, whether there is no store or the store threw; an empty vector
// means a notebook read without notes. The two lead to different pages.
platform::Task<void> ProductivityNotebookSheet::load() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::vector<DiroProductivityNote>> notes;
  try {
    if (store_) {
      platform::Task<std::vector<DiroProductivityNote>> loading = store_->load(toolId_);
      notes = co_await std::move(loading);
    }
  } catch (...) {
    notes.reset();
  }
  // The sheet may have closed or begun another load during the wait, so this comes before states_
  // or notes_ is used.
  if (!ticket.holds()) co_return;
  if (!notes) {
    states_->set_visible_child("failed");
    co_return;
  }
  // Read before the move below, after which the vector's contents can no longer be relied on.
  const bool none = notes->empty();
  notes_.assign(std::move(*notes));
  states_->set_visible_child(none ? "empty" : "notes");
}

// Takes the id by value, since the coroutine may outlast the row whose button started it. An
// exception from the store leaves this function before reload() is reached.
platform::Task<void> ProductivityNotebookSheet::deleteNote(std::string id) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!store_) co_return;
  // A failed deletion leaves the sheet as it was; its error keeps the press silent.
  platform::Task<void> deleting = store_->deleteNote(std::move(id));
  co_await std::move(deleting);
  // After the wait the sheet may be gone, so without a valid ticket nothing more is touched.
  if (ticket.holds()) reload();
}

// Builds one note's card. The widget keys start with the same "productivity-note-" and id that
// notes_ uses to tell its items apart.
std::unique_ptr<Gtk::Widget> ProductivityNotebookSheet::noteRow(const DiroProductivityNote& note) {
  const NativeLook& look = themed_.look();
  const std::string key = "productivity-note-" + note.id;
  auto card = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = look.panel, .borderRadius = look.radius});
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->set_border_width(6);

  auto* summary = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  std::unique_ptr<Gtk::Label> title = nativeLabel(look, note.title, {.size = 16, .weight = 700, .colour = look.ink});
  ui::setKey(*title, key + "-title");
  summary->pack_start(*Gtk::manage(title.release()), Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Label> date = nativeLabel(look, notebookDate(note.createdAt), {.size = 13, .colour = look.muted});
  ui::setKey(*date, key + "-date");
  summary->pack_start(*Gtk::manage(date.release()), Gtk::PACK_SHRINK);

  auto* expander = Gtk::make_managed<Gtk::Expander>();
  expander->get_style_context()->add_class("diro-expansion-tile");
  ui::setKey(*expander, key + "-open");
  // As the expander's label, the title and date stay visible while the note's text is folded away.
  expander->set_label_widget(*summary);
  expander->set_label_fill(true);
  std::unique_ptr<Gtk::Label> text = nativeLabel(look, note.text, {.size = 15, .colour = look.ink});
  text->set_selectable(true);
  text->set_margin_top(8);
  ui::setKey(*text, key + "-text");
  expander->add(*Gtk::manage(text.release()));
  row->pack_start(*expander, Gtk::PACK_EXPAND_WIDGET);

  auto* del = Gtk::make_managed<Gtk::Button>();
  del->get_style_context()->add_class("diro-icon");
  ui::setKey(*del, key + "-delete");
  del->set_tooltip_text("Delete " + note.title);
  del->set_size_request(56, 56);
  del->set_valign(Gtk::ALIGN_START);
  del->set_image(*Gtk::make_managed<ui::TintedIcon>(kNativeDeleteIcon, 24, look.action));
  // Copies the id because `note` refers into notes_, which a later load replaces.
  del->signal_clicked().connect(
      sound::DiroOsSoundControls::pressAwaiting(*del, [this, id = note.id] { return deleteNote(id); }));
  row->pack_end(*del, Gtk::PACK_SHRINK);

  card->add(*row);
  card->show_all();
  return card;
}

}  // namespace diro::boost
