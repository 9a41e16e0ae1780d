/*
 * Shows a bar of favorite destinations and the dialogs that manage them. Each slot holds an
 * optional destination id, which is resolved against the current destinations whenever something
 * is drawn or opened. Loading, saving, opening and choosing are coroutines spawned on the bar's
 * lifetime; after a wait they consult a ticket before touching the bar again. State changes ask
 * rebuildSoon_ for a rebuild, which renews the buttons and the open management dialog together.
 * The dialog and the bar point at each other without owning, and each clears the other's pointer
 * when it goes.
 */
#include <diro/dashboard/dash_favorites_bar.h>

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/icontheme.h>
#include <gtkmm/label.h>

#include <algorithm>

namespace diro::dashboard {

using page_services::DiroRingPressDestination;

namespace {

// A destination with this id is left out of the offer, so it can be neither picked nor kept in a
// slot.
constexpr const char* kHiddenId = "social/section/more";
constexpr int kSlotMinWidth = 94;
constexpr int kSlotMaxWidth = 160;
constexpr int kSlotHeight = 64;

// Returns a managed label, so the container it is packed into owns it. More than one line turns on
// wrapping, without which the line limit has no effect.
Gtk::Label& label(const std::string& text, ui::Argb colour, int lines = 1) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_xalign(0);
  if (lines > 1) {
    label->set_lines(lines);
    label->set_line_wrap(true);
  }
  ui::setOwnLook(*label, "color: " + ui::cssColor(colour) + ";");
  return *label;
}

// Slots count from 0 in the code and from 1 on screen: slot 0 is "Favorite 1".
std::string favoriteNumber(int slot) { return std::to_string(slot + 1); }

// A dialog's title line.
Gtk::Label& dialogTitle(const std::string& text, const DiroDashPalette& palette) {
  Gtk::Label& title = label(text, palette.ink);
  ui::setOwnLook(title, "color: " + ui::cssColor(palette.ink) + "; font-size: 20px;");
  return title;
}

// The dialog's closing button at its end (closing without an answer).
void makeClosingButton(Gtk::Button& button, const std::string& text, const std::string& key) {
  button.set_label(text);
  ui::setKey(button, key);
  button.set_halign(Gtk::ALIGN_END);
  // The reference stays good because the handler belongs to the button's own signal. The route is
  // looked up at the click, when the button stands inside the dialog; where there is none the
  // click does nothing.
  button.signal_clicked().connect([&button] {
    if (ui::Route* route = ui::Route::maybeOf(button)) route->close();
  });
}

}  // namespace

// Keeps one destination for each id. For A (old), B, A (new) the result is A (new), B. Entries
// that are disabled, hidden or without an id are skipped before the comparison, so a disabled
// repeat of A does not displace an enabled one.
std::vector<DiroRingPressDestination> diroDashOfferedDestinations(
    const std::vector<DiroRingPressDestination>& destinations) {
  std::vector<DiroRingPressDestination> offered;
  for (const DiroRingPressDestination& destination : destinations) {
    if (destination.id.empty() || !destination.enabled || destination.id == kHiddenId) continue;
    auto same = std::find_if(offered.begin(), offered.end(),
                             [&](const DiroRingPressDestination& d) { return d.id == destination.id; });
    if (same != offered.end()) {
      *same = destination;  // the later value, in the earlier place
    } else {
      offered.push_back(destination);
    }
  }
  return offered;
}

// Every word of the query must occur somewhere in the title, section, description or keywords, in
// any order and also inside longer words. Only the text is lower-cased here; the caller passes a
// query already in lower case.
bool diroDashFavoriteMatches(const DiroRingPressDestination& destination, const std::string& query) {
  std::string text = destination.title + " " + destination.section + " " + destination.description;
  for (const std::string& keyword : destination.keywords) text += " " + keyword;
  text = platform::diroLowerCased(text);
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : query) {
    // std::isspace is undefined for negative values, which the bytes of non-ASCII text may have as
    // plain char, hence the cast.
    if (std::isspace(static_cast<unsigned char>(c))) {
      // Stores the finished word and empties piece in one step. Two spaces in a row store an empty
      // word, which is found in any text and so changes nothing.
      pieces.push_back(std::exchange(piece, {}));
    } else {
      piece += c;
    }
  }
  // The last word has no space after it. For an empty query this adds a single empty word, so
  // everything matches.
  pieces.push_back(piece);
  return std::all_of(pieces.begin(), pieces.end(),
                     [&](const std::string& p) { return text.find(p) != std::string::npos; });
}

namespace {

// A dialog's width: `widest` where the screen has room, else the screen's width less the room a
// dialog keeps around it (on a phone: its buttons stay on screen).
int dialogWidth(const Gtk::Widget& context, int widest) {
  constexpr int kRoomAround = 48;
  const int screen = static_cast<int>(ui::MediaQuery::of(context).width);
  // With 440 as the widest, a screen of 1200 gives 440 and one of 360 gives 312. A screen narrower
  // than the margin gives 0 and not a negative size, and a width not yet known, reported as 0,
  // gives the widest.
  return screen > 0 ? std::max(0, std::min(widest, screen - kRoomAround)) : widest;
}

}  // namespace

// The "Favorites" dialog: one row per slot; it shows the bar's slots afresh after each change.
class DiroDashFavoritesBar::ManageDialog : public Gtk::Box {
 public:
  explicit ManageDialog(DiroDashFavoritesBar& bar) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), bar_(&bar) {
    ui::setKey(*this, "dash-favorites-dialog");
    set_size_request(dialogWidth(bar, 440), -1);
    set_border_width(20);
    pack_start(dialogTitle("Favorites", diroCommunityPaletteOrLinen(bar)), Gtk::PACK_SHRINK);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // The dialog grows with its rows up to the height set below, and scrolls beyond that.
    scroller_.set_propagate_natural_height(true);
    scroller_.set_max_content_height(520);
    scroller_.add(rows_);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    makeClosingButton(done_, "Done", "dash-favorites-done");
    pack_start(done_, Gtk::PACK_SHRINK);
    rebuild();
    show_all();
  }
  ~ManageDialog() override {
    // The comparison matters when another dialog has been registered since: closing the older one
    // must not clear the pointer to the newer.
    if (bar_ && bar_->dialog_ == this) bar_->dialog_ = nullptr;
  }

  // Called from the bar's destructor. The dialog may stay on screen a while longer, and each use
  // of bar_ tests for null.
  void barGone() { bar_ = nullptr; }

  void rebuild() {
    if (!bar_) return;
    // The rows belong to built_, so they are taken out of the container first and destroyed by the
    // clear() that follows.
    for (Gtk::Widget* row : rows_.get_children()) rows_.remove(*row);
    built_.clear();
    const DiroDashPalette& palette = diroCommunityPaletteOrLinen(*bar_);
    for (int i = 0; i < kDiroDashFavoriteSlotCount; ++i) {
      auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* edit = Gtk::make_managed<Gtk::Button>();
      edit->set_relief(Gtk::RELIEF_NONE);
      ui::setKey(*edit, "dash-favorite-edit-" + std::to_string(i));
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      lines->pack_start(label("Favorite " + favoriteNumber(i), palette.ink), Gtk::PACK_SHRINK);
      // Points into the bar's own destinations and is used only during this pass; the click
      // handlers below capture the slot number instead.
      const DiroRingPressDestination* destination = bar_->destinationFor(bar_->slots_[i]);
      if (destination) {
        content->pack_start(*Gtk::make_managed<ui::TintedIcon>(ui::iconNameOf(destination->icon), 24, palette.action),
                            Gtk::PACK_SHRINK);
        lines->pack_start(label(destination->title, palette.muted, 2), Gtk::PACK_SHRINK);
      } else {
        content->pack_start(*Gtk::make_managed<ui::TintedIcon>("list-add-symbolic", 24, palette.action),
                            Gtk::PACK_SHRINK);
        lines->pack_start(label("Empty — choose a module", palette.muted), Gtk::PACK_SHRINK);
      }
      content->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
      if (!destination) {
        content->pack_start(*Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 16, palette.muted),
                            Gtk::PACK_SHRINK);
      }
      edit->add(*content);
      // The work is spawned on the bar's lifetime and not on the dialog's, since it changes the
      // bar and may go on after this dialog has closed.
      edit->signal_clicked().connect([this, i] {
        if (bar_) bar_->lifetime_.spawn(bar_->pick(i), "Choosing a favorite");
      });
      row->pack_start(*edit, Gtk::PACK_EXPAND_WIDGET);
      if (destination) {
        auto* clear = Gtk::make_managed<Gtk::Button>();
        clear->set_relief(Gtk::RELIEF_NONE);
        clear->add(*Gtk::make_managed<ui::TintedIcon>("edit-clear-symbolic", 20, palette.action));
        clear->set_tooltip_text("Clear favorite " + favoriteNumber(i));
        ui::setKey(*clear, "dash-favorite-clear-" + std::to_string(i));
        clear->signal_clicked().connect([this, i] {
          if (!bar_) return;
          DiroDashFavoritesBar* bar = bar_;
          // The bar and the slot are parameters and not captures: a coroutine copies its
          // parameters into its frame, while captures would live in the lambda object, which is
          // gone once this statement ends. The wrapper also drops the bool that assign() returns,
          // as spawning takes a task without a result here.
          bar->lifetime_.spawn(
              [](DiroDashFavoritesBar* bar, int slot) -> platform::Task<void> {
                co_await bar->assign(slot, std::nullopt);
              }(bar, i),
              "Clearing a favorite");
        });
        row->pack_start(*clear, Gtk::PACK_SHRINK);
      }
      // The dialog's show_all() has run by the time later rebuilds happen, so each row is shown as
      // it is made.
      row->show_all();
      rows_.pack_start(*row, Gtk::PACK_SHRINK);
      built_.push_back(std::move(row));
    }
  }

 private:
  // Not owned; null once the bar is gone.
  DiroDashFavoritesBar* bar_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL, 4};
  // Owns the rows that rows_ displays.
  std::vector<std::unique_ptr<Gtk::Box>> built_;
  Gtk::Button done_;
};

// The picker of one slot: a search field over the matching destinations.
class DiroDashFavoritesBar::Picker : public Gtk::Box {
 public:
  // Takes its own copy of the offered destinations, so positions in the list stay valid even if
  // the bar is given others while the picker is open.
  Picker(const Gtk::Widget& context, int slot, std::vector<DiroRingPressDestination> offered)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        palette_(diroCommunityPaletteOrLinen(context)),
        offered_(std::move(offered)),
        search_({.key = "dash-favorite-search",
                 .label = "Search modules and pages",
                 .textInputAction = ui::TextInputAction::search,
                 .onChanged = [this](const std::string& text) { setQuery(text); },
                 .onSubmitted = [this](const std::string&) { submit(); },
                 .autofocus = true}),
        list_(matches_, [this](int i) { return row(offered_.at(static_cast<std::size_t>(matches_.at(i)))); }, {.rowSpacing = 4}) {
    ui::setKey(*this, "dash-favorite-picker");
    const int screenHeight = static_cast<int>(ui::MediaQuery::of(context).height);
    // A little over half the screen's height, but at least 240: a screen of 800 gives 440, while
    // one of 400 would give 220 and gets 240.
    set_size_request(dialogWidth(context, 480), std::max(240, static_cast<int>(screenHeight * 0.55)));
    set_border_width(20);
    pack_start(dialogTitle("Choose favorite " + favoriteNumber(slot), palette_), Gtk::PACK_SHRINK);
    auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    field->pack_start(*Gtk::make_managed<ui::TintedIcon>("system-search-symbolic", 20, palette_.muted), Gtk::PACK_SHRINK);
    field->pack_start(search_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*field, Gtk::PACK_SHRINK);
    none_.set_text("No matching modules or pages");
    ui::setOwnLook(none_, "color: " + ui::cssColor(palette_.muted) + ";");
    ui::setKey(none_, "dash-favorite-no-match");
    pack_start(none_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    // Which of the two shows is the query's to say: showing the dialog shows neither of itself.
    list_.show_all();
    // The list's inner widgets were shown just before, because from here on show_all() passes over
    // the list and everything in it.
    none_.set_no_show_all(true);
    list_.set_no_show_all(true);
    makeClosingButton(cancel_, "Cancel", "dash-favorite-cancel");
    pack_start(cancel_, Gtk::PACK_SHRINK);
    show_all();
    // Fills the list with all the offered destinations and settles whether the list or the empty
    // message is visible.
    setQuery("");
  }

 private:
  // Trims and lower-cases the text, as diroDashFavoriteMatches() needs, then gives the model the
  // matching positions. They keep the order of offered_, so the first match is also the first row.
  void setQuery(const std::string& text) {
    query_ = platform::diroLowerCased(platform::diroTrimmedText(text));
    std::vector<int> matches;
    for (std::size_t i = 0; i < offered_.size(); ++i) {
      if (diroDashFavoriteMatches(offered_[i], query_)) matches.push_back(static_cast<int>(i));
    }
    matches_.assign(std::move(matches));
    // The two conditions are opposites, so exactly one of the list and the message shows.
    none_.set_visible(matches_.count() == 0);
    list_.set_visible(matches_.count() > 0);
  }

  // Enter takes the topmost match. With no match the picker stays open and the text stays as
  // typed.
  void submit() {
    if (matches_.count() == 0) return;
    choose(offered_.at(static_cast<std::size_t>(matches_.at(0))).id);
  }

  // The id becomes the dialog's result, which pick() reads as a std::string; closing without one
  // means no choice was made.
  void choose(const std::string& id) {
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(id);
  }

  std::unique_ptr<Gtk::Widget> row(const DiroRingPressDestination& destination) {
    auto button = std::make_unique<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    ui::setKey(*button, "dash-favorite-choice-" + destination.id);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    content->pack_start(*Gtk::make_managed<ui::TintedIcon>(ui::iconNameOf(destination.icon), 24, palette_.action),
                        Gtk::PACK_SHRINK);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    lines->pack_start(label(destination.title, palette_.ink, 2), Gtk::PACK_SHRINK);
    lines->pack_start(label(destination.section, palette_.muted), Gtk::PACK_SHRINK);
    content->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    button->add(*content);
    // The id is copied into the handler, so the click does not depend on the reference passed to
    // row().
    button->signal_clicked().connect([this, id = destination.id] { choose(id); });
    button->show_all();
    return button;
  }

  const DiroDashPalette& palette_;
  std::vector<DiroRingPressDestination> offered_;
  std::string query_;
  // Positions in offered_ of the destinations that match.
  ui::VectorListModel<int> matches_{
      [this](const int& i) { return "dash-favorite-choice-" + offered_.at(static_cast<std::size_t>(i)).id; }};
  ui::TextField search_;
  Gtk::Label none_;
  // Has to be declared after matches_, which its constructor takes, because members are
  // initialised in this order.
  ui::ListView list_;
  Gtk::Button cancel_;
};

// Builds the fixed frame: the Faves button, a scrolling middle for the slots and a spacer at the
// end. The slot buttons come from rebuild(), and the stored favorites are read only once the bar
// is anchored.
DiroDashFavoritesBar::DiroDashFavoritesBar(std::vector<DiroRingPressDestination> destinations,
                                           DiroDashFavoriteOpener onOpen, const DiroDashFavoritesStore& store)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0),
      destinations_(std::move(destinations)),
      onOpen_(std::move(onOpen)),
      store_(store) {
  ui::setKey(*this, "dash-favorites-bar");
  set_border_width(0);
  ui::setKey(faves_, "dash-faves");
  faves_.set_relief(Gtk::RELIEF_NONE);
  faves_.set_size_request(76, kSlotHeight);
  faves_.signal_clicked().connect([this] { lifetime_.spawn(manage(), "Managing favorites"); });
  pack_start(faves_, Gtk::PACK_SHRINK);
  // When the slots at their least width do not fit, the middle scrolls sideways.
  area_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  area_.set_margin_start(4);
  area_.add(slotRow_);
  slotRow_.set_halign(Gtk::ALIGN_CENTER);
  // A new width changes how much each slot may take. The widths are asked for through relayout_
  // and not set directly, as this handler runs in the middle of GTK's layout.
  area_.signal_size_allocate().connect([this](Gtk::Allocation&) { relayout_.ask(); });
  pack_start(area_, Gtk::PACK_EXPAND_WIDGET);
  auto* end = Gtk::make_managed<Gtk::Box>();
  // As wide as the Faves button (76) together with the start margin of the middle area (4), so the
  // centred slots stand in the middle of the bar and not to one side.
  end->set_size_request(80, -1);
  pack_start(*end, Gtk::PACK_SHRINK);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(*this);
    // Assigning replaces the subscription to an earlier presentation. Where there is none, an
    // empty subscription takes its place.
    presentation_ = presentation ? presentation->listen([this] { rebuildSoon_.ask(); }) : platform::Subscription();
    rebuildSoon_.ask();
    // Loaded once it stands in a page, so that a failure finds the page's message area.
    if (loadGeneration_ == 0) lifetime_.spawn(load(), "Loading favorites");
  });
  rebuild();
  show_all();
}

DiroDashFavoritesBar::~DiroDashFavoritesBar() {
  // The dialog is owned by its route and may outlive the bar, so it has to be told not to use it
  // any more.
  if (dialog_) dialog_->barGone();
}

std::vector<DiroRingPressDestination> DiroDashFavoritesBar::offered() const {
  return diroDashOfferedDestinations(destinations_);
}

std::set<std::string> DiroDashFavoritesBar::offeredIds() const {
  std::set<std::string> ids;
  for (const DiroRingPressDestination& d : offered()) ids.insert(d.id);
  return ids;
}

// Gives null for an empty slot and for an id that is not on offer. The answer agrees with
// diroDashOfferedDestinations(): with several enabled entries of one id, the last one counts. The
// pointer leads into destinations_ and ends with the next setDestinations(), so it must not be
// held across a wait.
const DiroRingPressDestination* DiroDashFavoritesBar::destinationFor(const std::optional<std::string>& id) const {
  if (!id) return nullptr;
  for (const DiroRingPressDestination& destination : destinations_) {
    // The last of the same id is the one offered.
    if (destination.id == *id && destination.enabled && destination.id != kHiddenId) {
      const DiroRingPressDestination* later = &destination;
      for (const DiroRingPressDestination& other : destinations_) {
        if (other.id == *id && other.enabled) later = &other;
      }
      return later;
    }
  }
  return nullptr;
}

// Empties the slots whose id is no longer offered; the others keep their places, so a gap does not
// move the later favorites forward.
void DiroDashFavoritesBar::keepOfferedSlots(DiroDashFavoriteSlots& slots) const {
  std::set<std::string> ids = offeredIds();
  for (std::optional<std::string>& slot : slots) {
    if (slot && !ids.contains(*slot)) slot.reset();
  }
}

// Filters the slots in memory and writes nothing to the store.
void DiroDashFavoritesBar::setDestinations(std::vector<DiroRingPressDestination> destinations) {
  destinations_ = std::move(destinations);
  keepOfferedSlots(slots_);
  rebuildSoon_.ask();
}

// Reads the stored slots. The ticket tells whether the bar still exists after the wait, and the
// generation whether a later load has taken over; in either case this result is dropped.
platform::Task<void> DiroDashFavoritesBar::load() {
  const int generation = ++loadGeneration_;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    platform::Task<DiroDashFavoriteSlots> reading = store_.load(offeredIds());
    DiroDashFavoriteSlots read = co_await std::move(reading);
    ticket.check();
    if (generation != loadGeneration_) co_return;
    // Filtered again after the wait, because setDestinations() may have changed the offer since
    // the ids were passed to the store.
    keepOfferedSlots(read);
    slots_ = read;
    loaded_ = true;
  } catch (const platform::GuardLost&) {
    // Caught ahead of the general handler, so the loss of the bar is passed on and not reported as
    // a failed load.
    throw;
  } catch (const std::exception&) {
    // Asks the ticket without throwing, and does so before anything of the bar is touched, its
    // generation included.
    if (!ticket.holds() || generation != loadGeneration_) co_return;
    // A failed load counts as loaded too, so the Faves button becomes usable. loadFailed_ then
    // makes assign() read the store again before it writes.
    loaded_ = true;
    loadFailed_ = true;
    showError("Favorites could not be loaded. Try again later.");
  }
  rebuildSoon_.ask();
}

// Puts an id in a slot, or clears the slot when given none, and answers true only after the store
// has taken it. The slots are saved as a whole, so the change is made on a full copy and slots_
// follows only on success; after a failed save the bar still shows what it had.
platform::Task<bool> DiroDashFavoritesBar::assign(int slot, std::optional<std::string> id) {
  // One save at a time: two at once would each start from the same slots, and the later would undo
  // the earlier.
  if (saving_) co_return false;
  if (slot < 0 || slot >= kDiroDashFavoriteSlotCount) co_return false;
  if (id && !offeredIds().contains(*id)) co_return false;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  saving_ = true;
  // The slot buttons turn insensitive while the save runs.
  rebuildSoon_.ask();
  bool written = false;
  try {
    DiroDashFavoriteSlots base = slots_;
    bool baseKnown = true;
    if (loadFailed_) {
      // The first load failed: what is stored is unknown, so read it before writing over it.
      try {
        platform::Task<DiroDashFavoriteSlots> reading = store_.load(offeredIds());
        base = co_await std::move(reading);
        ticket.check();
        keepOfferedSlots(base);
        slots_ = base;
        // The stored slots are known again, so later changes start from slots_ without another
        // read.
        loadFailed_ = false;
      } catch (const platform::GuardLost&) {
        throw;
      } catch (const std::exception&) {
        ticket.check();
        // Without a known base nothing is written, as saving the slots in memory could erase
        // favorites that are still stored.
        baseKnown = false;
        showError("Favorites could not be loaded. Try again later.");
      }
    }
    if (baseKnown) {
      DiroDashFavoriteSlots copy = base;
      // For example, with favorites A and B in slots 0 and 1, clearing slot 0 saves an empty slot
      // followed by B.
      copy[static_cast<std::size_t>(slot)] = id;
      try {
        platform::Task<void> saving = store_.save(std::vector<std::optional<std::string>>(copy.begin(), copy.end()));
        co_await std::move(saving);
        ticket.check();
        slots_ = copy;
        written = true;
      } catch (const platform::GuardLost&) {
        throw;
      } catch (const std::exception&) {
        ticket.check();
        showError("Favorite could not be saved. Please try again.");
      }
    }
  } catch (const platform::GuardLost&) {
    co_return false;  // the bar is gone: nothing of it may be touched
  }
  // Reached after a refused read or a failed save as well, so the buttons become usable again in
  // each case where the bar still exists.
  saving_ = false;
  rebuildSoon_.ask();
  co_return written;
}

// Opens the destination of a slot. A press during a save or another opening is dropped, not
// queued.
platform::Task<void> DiroDashFavoritesBar::activate(int slot) {
  if (saving_ || opening_) co_return;
  const DiroRingPressDestination* destination = destinationFor(slots_[static_cast<std::size_t>(slot)]);
  if (!destination) co_return;
  // Copied before the wait: destination points into destinations_, which may be replaced while the
  // page opens.
  const std::string id = destination->id;
  const std::string title = destination->title;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  opening_ = true;
  rebuildSoon_.ask();
  try {
    platform::Task<void> opening = onOpen_(id);
    co_await std::move(opening);
  } catch (const std::exception&) {
    // The opener may fail after the bar is gone, and then there is no place left for the message.
    if (ticket.holds()) showError(title + " could not be opened. Please try again.");
  }
  // Throws if the bar is gone, which keeps the lines below from writing to it.
  ticket.check();
  opening_ = false;
  rebuildSoon_.ask();
}

platform::Task<void> DiroDashFavoritesBar::manage() {
  auto content = std::make_unique<ManageDialog>(*this);
  // Noted before the dialog is moved away, so rebuild() can reach it while it is open. The
  // dialog's destructor sets the pointer back to null.
  dialog_ = content.get();
  ui::RouteResult closed = ui::showDialog(*this, std::move(content), {.key = "dash-favorites"});
  // Nothing of the bar is used after this wait, so no ticket is needed.
  co_await closed;
}

// Shows the picker and assigns its answer. Closing without a choice gives no id and leaves the
// slot as it was; clearing a slot goes through the management dialog instead.
platform::Task<void> DiroDashFavoritesBar::pick(int slot) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto content = std::make_unique<Picker>(*this, slot, offered());
  ui::RouteResult answered = ui::showDialog(*this, std::move(content), {.key = "dash-favorite-picker-dialog"});
  std::optional<std::string> id = co_await answered.as<std::string>();
  // The picker may stay open for long, so the bar is checked before assign() is called on it.
  ticket.check();
  if (!id) co_return;
  platform::Task<bool> assigning = assign(slot, *id);
  co_await std::move(assigning);
}

void DiroDashFavoritesBar::showError(const std::string& message) {
  // Without an overlay host around the bar the message is dropped.
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({.message = message});
}

// The icon and label are given their colours when made, so a palette change means making them
// anew.
void DiroDashFavoritesBar::applyLook() {
  const DiroDashPalette& palette = diroCommunityPaletteOrLinen(*this);
  ui::setOwnLook(*this, "background-color: " + ui::cssColor(palette.panel) + "; border-top: 1px solid " +
                            ui::cssColor(palette.border) + "; padding: 6px 8px;");
  if (Gtk::Widget* old = faves_.get_child()) ui::removeAndDestroy(faves_, *old);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  content->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*Gtk::make_managed<ui::TintedIcon>("starred-symbolic", 22, palette.action), Gtk::PACK_SHRINK);
  auto& text = label("Faves", palette.action);
  text.set_xalign(0.5);
  content->pack_start(text, Gtk::PACK_SHRINK);
  content->show_all();
  faves_.add(*content);
}

// Brings the widgets in line with the slots, the palette and the loading, saving and opening
// flags. The constructor calls it directly; other changes ask for it through rebuildSoon_.
void DiroDashFavoritesBar::rebuild() {
  // This pass covers a request still waiting, which would only repeat the work.
  rebuildSoon_.cancel();
  if (dialog_) dialog_->rebuild();
  applyLook();
  faves_.set_sensitive(loaded_);
  // Taken out of the row first, since clear() destroys the buttons.
  for (auto& button : slotButtons_) slotRow_.remove(*button);
  slotButtons_.clear();
  const DiroDashPalette& palette = diroCommunityPaletteOrLinen(*this);
  // The same flags that make activate() return early, so a button that looks usable also responds.
  const bool enabled = loaded_ && !saving_ && !opening_;
  for (int i = 0; i < kDiroDashFavoriteSlotCount; ++i) {
    const DiroRingPressDestination* destination = destinationFor(slots_[static_cast<std::size_t>(i)]);
    // Empty slots take no room in the bar. The keys and handlers still carry the slot number, so
    // with only slots 0 and 2 filled the second button opens slot 2.
    if (!destination) continue;
    auto button = std::make_unique<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    ui::setKey(*button, "dash-favorite-slot-" + std::to_string(i));
    button->set_tooltip_text(destination->title);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    content->set_valign(Gtk::ALIGN_CENTER);
    content->pack_start(*Gtk::make_managed<ui::TintedIcon>(ui::iconNameOf(destination->icon), 22, palette.action),
                        Gtk::PACK_SHRINK);
    auto& title = label(destination->title, palette.action);
    title.set_xalign(0.5);
    content->pack_start(title, Gtk::PACK_SHRINK);
    button->add(*content);
    button->set_sensitive(enabled);
    button->signal_clicked().connect([this, i] { lifetime_.spawn(activate(i), "Opening a favorite"); });
    button->show_all();
    slotRow_.pack_start(*button, Gtk::PACK_SHRINK);
    slotButtons_.push_back(std::move(button));
  }
  // The new buttons have no width yet, and without a change in the bar's size no allocation might
  // come to set one.
  layoutSlots();
}

void DiroDashFavoritesBar::layoutSlots() {
  // Also guards the division below, as the number of buttons is the divisor.
  if (slotButtons_.empty()) return;
  const int available = area_.get_allocated_width();
  const int count = static_cast<int>(slotButtons_.size());
  // Shares the width evenly within the limits. Two buttons in 250 get 125 each; in 400 they would
  // get 200 and stay at 160, centred; in 150 they would get 75 but keep 94, and the area scrolls.
  slotWidth_ = std::clamp(available / count, kSlotMinWidth, kSlotMaxWidth);
  for (auto& button : slotButtons_) button->set_size_request(slotWidth_, kSlotHeight);
}

}  // namespace diro::dashboard
