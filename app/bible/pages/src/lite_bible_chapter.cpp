/*
 * Shows one chapter as a verse picker, a list of verse cards and two buttons to the neighbouring
 * chapters, and brings the selected verse to the middle of the list. The content is rebuilt from
 * book_, chapter_ and selected_ at construction and again after a change of chapter. A selection
 * made in the picker or on a card updates both, then starts a chain of positioning steps, one per
 * frame, that measure the cards and jump until the verse is centred. Each step carries the
 * generation_ it started under; raising that counter makes steps still under way stop.
 */
#include <diro/bible/pages/lite_bible.h>

#include "lite_bible_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>

namespace diro::bible {
namespace {

constexpr double kChapterWidth = 1040;
// Within this, the selected card counts as centred. Cards are placed on whole pixels, so a card
// of odd height can come no closer than half a pixel: stopping only below it would never end.
constexpr double kCentredWithin = 0.5;

// The button is managed, so the box it is packed into owns it. `leading` only decides on which
// side of the label the icon stands.
Gtk::Button& chapterButton(const char* label, const char* icon, bool filled, bool leading, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*button, key);
  button->get_style_context()->add_class(filled ? "diro-filled-button" : "diro-outlined-button");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  row->set_halign(Gtk::ALIGN_CENTER);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  if (leading) row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_SHRINK);
  if (!leading) row->pack_start(*image, Gtk::PACK_SHRINK);
  button->add(*row);
  button->set_size_request(-1, 48);
  return *button;
}

}  // namespace

// `frames` may be null: positioning then waits on post-frame callbacks, and the cards take the
// frame clock source instead. bar_ and content_ have to exist before build(), which empties and
// refills them.
DiroLiteBibleChapter::DiroLiteBibleChapter(DiroBibleRepository& repository, std::string book, int chapter,
                                           DiroBibleRevealOperation reveal, ui::FrameSource* frames)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      repository_(repository),
      book_(std::move(book)),
      chapter_(chapter),
      reveal_(std::move(reveal)),
      frames_(frames) {
  ui::setKey(*this, "bible-chapter");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  bar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(*bar_, Gtk::PACK_SHRINK);
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Taken before the box is moved into the module frame; from then on this pointer only borrows
  // it, for later rebuilds.
  content_ = body.get();
  page->pack_start(pages::liteModuleFrame(std::move(body), kChapterWidth), Gtk::PACK_EXPAND_WIDGET);
  pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
  build();
  show_all();
}

DiroLiteBibleChapter::~DiroLiteBibleChapter() {
  ++generation_;  // a scheduled step stops
  pendingStep_.cancel();
  frameRequest_ = {};
}

// Runs one positionStep after the next frame, when the last jump has been laid out and can be
// measured.
void DiroLiteBibleChapter::stepAfterFrame(int generation) {
  if (!frames_) {
    pendingStep_ = ui::addPostFrameCallback(*this, [this, generation] { positionStep(generation); });
    return;
  }
  stepWaiting_ = true;
  frameRequest_ = frames_->requestFrames(*this, [this, generation](ui::FrameTime) {
    // Should another frame arrive before the microtask drops the request, the flag makes it do
    // nothing, so one call leads to one step.
    if (!stepWaiting_) return;
    stepWaiting_ = false;
    // Run after the frame's own callbacks, never inside the subscription it ends.
    pendingStep_ = ui::scheduleMicrotask([this, generation] {
      // Dropped before the step, not after: the step may call stepAfterFrame again, which stores a
      // new request in this same member.
      frameRequest_ = {};
      positionStep(generation);
    });
  });
}

// Rows are addressed by index but the selection is a verse number, so the two are matched by
// search and not by subtracting one.
std::optional<int> DiroLiteBibleChapter::indexOfVerse(int verse) const {
  for (std::size_t i = 0; i < verses_.size(); ++i) {
    if (verses_[i].number == verse) return static_cast<int>(i);
  }
  return std::nullopt;
}

void DiroLiteBibleChapter::build() {
  const std::vector<int>& chapters = repository_.chapters(book_);
  // A chapter whose text does not decode shows the failure where its verses would stand; the
  // bar below still leads to the chapters around it.
  std::exception_ptr unreadable;
  try {
    verses_ = repository_.verses(book_, chapter_);
  } catch (const std::exception&) {
    // The failed call assigned nothing, so after a change of chapter verses_ would still hold the
    // old chapter's verses and the picker would offer them.
    verses_.clear();
    unreadable = std::current_exception();
  }
  const auto found = std::find(chapters.begin(), chapters.end(), chapter_);
  // -1 for a chapter the book does not list, which leaves both buttons at the bottom insensitive.
  const int position = found == chapters.end() ? -1 : static_cast<int>(found - chapters.begin());
  const std::string number = std::to_string(chapter_);

  ui::removeAndDestroyChildren(*bar_);
  bar_->pack_start(pages::liteAppBar(book_ + " " + number, "bible-chapter-title"), Gtk::PACK_SHRINK);
  // The listener goes before the list it is attached to, and list_ is cleared after, so that a
  // step or selection finds null and not a destroyed widget.
  pointers_ = {};
  ui::removeAndDestroyChildren(*content_);
  list_ = nullptr;

  // The picker starts afresh for every chapter.
  auto* picker = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  picker->set_margin_start(16);
  picker->set_margin_end(16);
  picker->set_margin_top(12);
  picker->pack_start(pages::liteLabel("Select a verse to reveal", "diro-label-medium", 1), Gtk::PACK_SHRINK);
  auto* choice = Gtk::make_managed<Gtk::ComboBoxText>();
  ui::setKey(*choice, "bible-specific-verse-" + number);
  for (const DiroBibleVerse& verse : verses_) {
    // The row's id is the bare verse number and its text the full reference: verse 16 of John 3
    // has the id "16" and shows "John 3:16".
    choice->append(std::to_string(verse.number), book_ + " " + number + ":" + std::to_string(verse.number));
  }
  for (Gtk::CellRenderer* cell : choice->get_cells()) {
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) text->property_ellipsize() = Pango::ELLIPSIZE_END;
  }
  // Set before the handler is connected, so filling the picker does not itself count as a
  // selection.
  choice->set_active_id(std::to_string(selected_));
  choice->signal_changed().connect([this, choice] {
    const std::string id = choice->get_active_id();
    // The id is empty when no row is active, and stoi would throw on it. The comparison ends the
    // round trip: selectVerse stores selected_ before it sets the picker, so the change it causes
    // arrives here as equal.
    if (!id.empty() && std::stoi(id) != selected_) selectVerse(std::stoi(id));
  });
  picker->pack_start(*choice, Gtk::PACK_SHRINK);
  content_->pack_start(*picker, Gtk::PACK_SHRINK);

  if (unreadable) {
    content_->pack_start(pages::bibleErrorView(unreadable), Gtk::PACK_EXPAND_WIDGET);
  } else {
    // Replaced only now that the old list, which was built on the old model, has been destroyed.
    // After a failed read the old model stays, so code that uses model_ checks list_ first.
    model_ = std::make_unique<ui::VectorListModel<DiroBibleVerse>>(
        [](const DiroBibleVerse& verse) { return "bible-verse-card-" + std::to_string(verse.number); }, verses_);
    auto* list = Gtk::make_managed<ui::ListView>(
        *model_, [this](int index) { return buildCard(index); },
        ui::ListViewOptions{.rowSpacing = 10, .padding = {16, 12, 16, 16}, .estimatedRowHeight = 96, .dropFocusOnDrag = true});
    ui::setKey(*list, "bible-verses-" + book_ + "-" + number);
    list->set_vexpand(true);
    list_ = list;
    // Any pointer going down on the list ends a positioning in progress.
    pointers_ = ui::listenToPointers(*list, [this](const ui::PointerEvent& event) {
      // The waiting step is not cancelled here; it runs, finds its generation outdated and clears
      // positioningActive_ itself.
      if (event.kind == ui::PointerKind::down) ++generation_;
    });
    content_->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  }

  auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  bottom->set_homogeneous(true);
  bottom->set_border_width(16);
  Gtk::Button& previous = chapterButton("PREVIOUS", "go-previous-symbolic", false, true, "bible-chapter-previous");
  Gtk::Button& next = chapterButton("NEXT", "go-next-symbolic", true, false, "bible-chapter-next");
  const int count = static_cast<int>(chapters.size());
  // With three chapters, the first has position 0 and only a next one (0 <= 1), the last has
  // position 2 and only a previous one (2 <= 1 fails).
  const bool hasPrevious = position >= 1;
  const bool hasNext = position >= 0 && position <= count - 2;
  previous.set_sensitive(hasPrevious);
  next.set_sensitive(hasNext);
  if (hasPrevious) {
    const int before = chapters[position - 1];
    previous.signal_clicked().connect(sound::DiroOsSoundControls::press(*this, [this, before] { changeChapter(before); }));
  }
  if (hasNext) {
    const int after = chapters[position + 1];
    next.signal_clicked().connect(sound::DiroOsSoundControls::press(*this, [this, after] { changeChapter(after); }));
  }
  bottom->pack_start(previous);
  bottom->pack_start(next);
  content_->pack_start(*bottom, Gtk::PACK_SHRINK);
  bar_->show_all();
  content_->show_all();
}

// Called by the list when it needs a row. The selection is read at that moment, so a card built
// late by scrolling is right from the start, while selectVerse updates those already built.
std::unique_ptr<Gtk::Widget> DiroLiteBibleChapter::buildCard(int index) {
  const DiroBibleVerse& verse = model_->at(index);
  const int number = verse.number;
  return std::make_unique<pages::BibleVerseCard>(book_, chapter_, verse, number == selected_,
                                                 [this, number] { selectVerse(number); }, reveal_,
                                                 frames_ ? *frames_ : ui::frameClockSource());
}

void DiroLiteBibleChapter::changeChapter(int chapter) {
  ++generation_;
  // Cleared by hand, since the step cancelled next will not run to do it.
  positioningActive_ = false;
  pendingStep_.cancel();
  if (list_ && list_->get_mapped()) list_->jumpToOffset(0);
  chapter_ = chapter;
  selected_ = 1;
  // Rebuilt after the press that asked for it has returned.
  pendingStep_ = ui::scheduleMicrotask([this] { build(); });
}

// Also runs for a verse that is already selected when its card is tapped, which centres it again.
void DiroLiteBibleChapter::selectVerse(int verse) {
  selected_ = verse;
  // Looked up by key each time because every build makes a new picker. The key holds the chapter
  // number, so a picker of another chapter is not matched.
  if (auto* choice = dynamic_cast<Gtk::ComboBoxText*>(ui::findByKey(*content_, "bible-specific-verse-" + std::to_string(chapter_), ui::Reach::all))) {
    if (choice->get_active_id() != std::to_string(verse)) choice->set_active_id(std::to_string(verse));
  }
  for (int i = 0; list_ && i < model_->count(); ++i) {
    if (auto* card = dynamic_cast<pages::BibleVerseCard*>(list_->builtRow(i))) card->setSelected(card->verse() == verse);
  }
  const int generation = ++generation_;
  // Remembers which run owns positioningActive_, as generation_ alone may since have been raised
  // by a touch.
  positioningGeneration_ = generation;
  positioningActive_ = true;
  estimating_ = true;
  stepAfterFrame(generation);
}

// The card only if its position can be measured. GTK reports a height of 1 for a widget not yet
// allocated, hence the test for more than that.
Gtk::Widget* DiroLiteBibleChapter::laidOutVerse(int verse) const {
  std::optional<int> index = indexOfVerse(verse);
  if (!index || !list_) return nullptr;
  Gtk::Widget* card = list_->builtRow(*index);
  if (!card || !card->get_mapped() || !card->get_child_visible() || card->get_allocated_height() <= 1) return nullptr;
  return card;
}

// One step of the chain: a laid-out card is centred by its measured place, otherwise the list
// jumps towards it. Both ways ask for another step until nothing is left to correct.
void DiroLiteBibleChapter::positionStep(int generation) {
  if (generation != generation_ || !list_ || !list_->get_mapped() || list_->get_allocated_height() <= 1) {
    // A run started as generation 5 and stopped by a touch (now 6) still owns the flag and clears
    // it. Had a new selection made it 6, the flag would belong to that run and stay set.
    if (generation == positioningGeneration_) positioningActive_ = false;
    return;
  }
  const double areaHeight = list_->get_allocated_height();
  Glib::RefPtr<Gtk::Adjustment> adjustment = list_->get_vadjustment();
  const double offset = list_->scrollOffset();
  // The list's offset runs ahead of the adjustment by an origin of its own.
  const double maxOffset =
      std::max(0.0, offset - adjustment->get_value() + adjustment->get_upper() - adjustment->get_page_size());
  auto again = [this, generation] {
    stepAfterFrame(generation);
    list_->queue_draw();
  };
  auto topOf = [this](Gtk::Widget& card) {
    int x = 0;
    int y = 0;
    card.translate_coordinates(*list_, 0, 0, x, y);
    return static_cast<double>(y);
  };

  if (Gtk::Widget* card = laidOutVerse(selected_)) {
    const double middle = topOf(*card) + card->get_allocated_height() / 2.0;
    // At offset 400 in an area 600 high, a card at 500 and 101 high has its middle at 550.5, so
    // the target is 650.5. The first and last verses cannot reach the middle; the clamp makes the
    // list's end their target.
    const double target = std::clamp(offset + middle - areaHeight / 2, 0.0, maxOffset);
    if (std::abs(target - offset) > kCentredWithin) {
      list_->jumpToOffset(target);
      again();
    } else {
      positioningActive_ = false;
    }
    return;
  }
  // Beyond the built part of the list: jump by what the cards on screen suggest.
  int visible = 0;
  double heights = 0;
  // A verse number, not an index, because it is compared with selected_ below.
  std::optional<int> first;
  for (int i = 0; i < model_->count(); ++i) {
    Gtk::Widget* row = list_->builtRow(i);
    if (!row || !row->get_mapped()) continue;
    const double top = topOf(*row);
    const double bottom = top + row->get_allocated_height();
    if (bottom > 0 && top < areaHeight) {
      ++visible;
      heights += row->get_allocated_height();
      if (!first) first = model_->at(i).number;
    }
  }
  // Without a card on screen there is no average height to divide out and no direction to go.
  if (visible == 0) {
    positioningActive_ = false;
    return;
  }
  // The first jump of a selection is an estimate: from verse 10 to 40 with four cards totalling
  // 480 it is 30 * 120 = 3600. Later jumps go 0.8 of the area, 480 of 600, so a fifth of the last
  // view stays on screen and the verse is not skipped over.
  double distance = estimating_ ? (selected_ - *first) * (heights / visible) : 0.8 * areaHeight;
  if (!estimating_ && *first >= selected_) distance = -distance;
  estimating_ = false;
  list_->jumpToOffset(std::clamp(offset + distance, 0.0, maxOffset));
  again();
}

}  // namespace diro::bible
