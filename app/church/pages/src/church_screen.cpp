/*
 * Shows the church library as one scrolling list: row 0 is a header with the section chips, the
 * playing panel and the load status, and record i sits at row i + 1. Choosing a section or a
 * collection goes through select, which stops playback and starts a load; the finished load fills
 * records_ and asks for a refresh. Tapping a recording starts an outside player process whose
 * progress is mirrored in opening_, nowPlayingId_ and audioMessage_. Loads and playbacks run as
 * coroutines that outlast the call that began them, so each carries a number, and a result whose
 * number is no longer current is dropped. State changes ask for a deferred refresh, which rebuilds
 * rows from the members.
 */
#include <diro/church/pages/church_screen.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/devices/diro_system_media_process.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/media_query.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <chrono>

namespace diro::church {
namespace {

constexpr std::chrono::milliseconds kPanelScroll{250};
constexpr double kPanelAlignment = 0.05;
// Reaching this width is not enough for the wide form: on_size_allocate also wants a community
// palette, so a screen 900 wide without one keeps the phone form. With one, 900 is under the 1120
// cap, while a screen 1400 wide leaves at least 140 free on either side of the column.
constexpr double kWideWidth = 760;
constexpr double kWideContentWidth = 1120;

// The wide form: the list centred, at most 1120 wide, on the dashboard backdrop.
Gtk::Widget* onWideBackdrop(Gtk::Container& slot) {
  auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
  auto* width = Gtk::make_managed<ui::MaxSizeBox>(kWideContentWidth, std::nullopt);
  ui::setKey(*width, "church-wide-column");
  width->set_halign(Gtk::ALIGN_CENTER);
  width->add(slot);
  backdrop->add(*width);
  return backdrop;
}

void setInk(Gtk::Widget& widget, ui::Argb ink) { ui::setOwnLook(widget, "color: " + ui::cssColor(ink) + ";"); }

// Sacraments leaves the switch and shares the final return, so a value outside the enumeration
// also gets a name instead of running off the end.
const char* sectionName(DiroChurchSection section) {
  switch (section) {
    case DiroChurchSection::stories:
      return "Stories";
    case DiroChurchSection::sermons:
      return "Sermons";
    case DiroChurchSection::sacraments:
      break;
  }
  return "Sacraments";
}

// The image is managed, so the container it is packed into owns it; the caller must pack it
// somewhere.
Gtk::Image& icon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  return *image;
}

Gtk::Label& keyedLabel(const std::string& text, const char* styleClass, const std::string& key) {
  Gtk::Label& label = ui::wrappingLabel(text, styleClass);
  ui::setKey(label, key);
  return label;
}

}  // namespace

// The list starts with one row, the header, because no records exist yet. The row keys come from
// the record ids, not from positions, and index - 1 undoes the header's offset. The load at the
// end starts only after the list and its holder are in place.
DiroChurchScreen::DiroChurchScreen(DiroChurchLibrary library, AudioToolResolver resolveAudioTool, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      library_(std::move(library)),
      resolveAudioTool_(std::move(resolveAudioTool)),
      section_(options.initialSection),
      rows_(1, [this](int index) { return index == 0 ? std::string("church-header") : "church-record-" + records_.at(index - 1).id; }),
      refreshSoon_([this] { refresh(); }),
      layoutSoon_([this] { applyLayout(); }) {
  ui::setKey(*this, "church-screen");
  title_ = Gtk::make_managed<Gtk::Label>("Church");
  ui::setKey(*title_, "church-title");
  dashboard::DiroAppBar::Options bar;
  bar.title = title_;
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(std::move(bar)), Gtk::PACK_SHRINK);
  ui::ListViewOptions listOptions;
  listOptions.rowSpacing = 8;
  listOptions.padding = {16, 12, 16, 24};
  listOptions.frames = options.frames;
  auto list = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); }, std::move(listOptions));
  // list_ only borrows the list: ownership moves into chrome_ just below, so list_ may be used
  // only while chrome_ is alive.
  list_ = list.get();
  ui::setKey(*list_, "church-list");
  chrome_ = std::make_unique<dashboard::DiroDashResponsiveChrome>(false, std::move(list), onWideBackdrop);
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  load();
}

// stop() still uses members, so it runs before the lifetime ends. It hands a running player to a
// task outside lifetime_, which lets the process be ended after the screen is gone.
DiroChurchScreen::~DiroChurchScreen() {
  panelScroll_.cancel();
  stop();
  lifetime_.end();
}

void DiroChurchScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The layout follows the palette and the screen; it changes after this layout pass.
  const bool wide = dashboard::diroCommunityPalette(*this) && ui::MediaQuery::of(*this).width >= kWideWidth;
  // Only a change of form asks for a new layout. Applying the layout brings another size
  // allocation, so asking each time would keep the screen laying itself out.
  if (wide != wide_) {
    wide_ = wide;
    layoutSoon_.ask();
  }
}

// The rows are built differently for the two forms, so moving the list to the other frame is not
// enough: all of them are rebuilt with the new wide_.
void DiroChurchScreen::applyLayout() {
  chrome_->setTablet(wide_);
  refreshAll();
}

const dashboard::DiroDashPalette& DiroChurchScreen::palette() const {
  return dashboard::diroCommunityPaletteOrLinen(*this);
}

// Never returns an empty text, which the wide form relies on. A blank description falls through to
// a stock sentence: the audio sentence for a recording, else one by title or by section.
// asCollection marks the open collection itself, described in the header, so that it is not taken
// for a recording. For example, a collection titled " Prayers " with a blank description is
// trimmed and lowered to "prayers" and gets the prayer sentence.
std::string DiroChurchScreen::recordDescription(DiroChurchSection section, bool collectionOpen,
                                                const DiroChurchRecord& record, bool asCollection) {
  const std::string description = platform::diroTrimmedText(record.description);
  if (!description.empty()) return description;
  if (collectionOpen && !asCollection) {
    return record.audioUrl ? "Listen to this recording." : "Audio is not available for this recording.";
  }
  std::string title = platform::diroTrimmedText(record.title);
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // the bytes of UTF-8 letters outside ASCII are where char is signed.
  for (char& c : title) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (title == "prayer" || title == "prayers") return "Prayers for worship and personal reflection.";
  switch (section) {
    case DiroChurchSection::sermons:
      return "Browse the recordings in this sermon collection.";
    case DiroChurchSection::stories:
      return "Browse the recordings in this story collection.";
    case DiroChurchSection::sacraments:
      break;
  }
  return "Explore this collection for worship and reflection.";
}

// There is no early return for the section already shown, so choosing it again stops playback and
// reads the list anew. stop() does not clear the audio message, so that is done here. The section
// and collection must be set before load(), which picks its library call from them.
void DiroChurchScreen::select(DiroChurchSection section, std::optional<DiroChurchRecord> collection) {
  stop();
  audioMessage_.reset();
  section_ = section;
  openCollection_ = std::move(collection);
  load();
}

void DiroChurchScreen::load() {
  status_ = ListStatus::loading;
  records_.clear();
  allRowsStale_ = true;
  // Numbers this load so that a slower, older one cannot overwrite it. If load 2 is still reading
  // when the user picks another section, load 3 starts; when 2 finishes, 2 != 3 and its records
  // are dropped.
  const std::uint64_t request = ++loadRequest_;
  lifetime_.spawn(loadRecords(request), "Loading the church list");
  refreshSoon_.ask();
}

platform::Task<void> DiroChurchScreen::loadRecords(std::uint64_t request) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::vector<DiroChurchRecord>> reading =
      openCollection_ ? library_.items(section_, openCollection_->id) : library_.categories(section_);
  std::vector<DiroChurchRecord> records;
  bool failed = false;
  try {
    records = co_await std::move(reading);
  } catch (const std::exception&) {
    failed = true;
  }
  // The wait may have outlasted the screen, so the ticket is checked before any member is touched.
  // The check stands outside the try block, so nothing it raises can be taken for a failed load.
  ticket.check();
  if (request != loadRequest_) co_return;  // a later view or retry replaced this request
  status_ = failed ? ListStatus::failed : ListStatus::ready;
  // After a failure the local list is still empty, so the screen shows the header alone, with the
  // failure text and the retry button.
  records_ = std::move(records);
  allRowsStale_ = true;
  refreshSoon_.ask();
}

void DiroChurchScreen::play(const DiroChurchRecord& recording) {
  // While a player is being opened, further taps are ignored, on other recordings too. Pressing
  // stop clears opening_, after which a new recording can be started.
  if (!recording.audioUrl || opening_) return;
  stop();
  // Read after stop(), which raises the counter; read before it, the number would already be stale
  // and the new playback would drop its own result.
  const std::uint64_t generation = playbackGeneration_;
  opening_ = true;
  audioMessage_.reset();
  nowPlayingTitle_ = recording.title;
  nowPlayingId_ = recording.id;
  refreshSoon_.ask();
  panelScroll_.cancel();
  // The panel is not built yet, since the refresh above is only asked for, so the scroll waits for
  // a frame. Cancelling the earlier callback first leaves at most one scroll pending.
  panelScroll_ = ui::addPostFrameCallback(*list_, [this, generation] { bringPanelIntoView(generation); });
  lifetime_.spawn(runPlayer(recording, generation), "Playing a church recording");
}

// The recording is taken by value, so the coroutine's frame holds its own copy and does not depend
// on records_ or on the tapped row, both of which may be gone after a wait.
platform::Task<void> DiroChurchScreen::runPlayer(DiroChurchRecord recording, std::uint64_t generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The order of the two tests matters: playbackGeneration_ is a member, so it may be read only
  // once the ticket has shown that the screen still lives.
  auto current = [this, &ticket, generation] { return ticket.holds() && playbackGeneration_ == generation; };
  std::shared_ptr<platform::ChildProcess> process;
  bool failed = false;
  try {
    // A copy of the resolver in the coroutine's frame keeps the callable alive across the wait,
    // even if the screen and its own copy are destroyed meanwhile.
    AudioToolResolver resolve = resolveAudioTool_;
    platform::Task<std::string> resolving = resolve();
    std::string tool = co_await std::move(resolving);
    if (!current()) co_return;
    // With ffplay, -autoexit ends the process when the recording ends. Without it the wait on
    // exited() below would not finish by itself and the panel would go on saying "Playing".
    std::vector<std::string> arguments = {"-nodisp", "-autoexit", "-loglevel", "error", *recording.audioUrl};
    platform::ChildProcessOptions options;
    options.onOutputBytes = [](std::string_view) {};
    options.onErrorBytes = [](std::string_view) {};
    platform::Task<std::unique_ptr<platform::ChildProcess>> starting =
        devices::startDiroSystemMediaProcess(tool, std::move(arguments), std::move(options));
    process = co_await std::move(starting);
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) {
    // A stale failure leaves the members alone, because they may already describe a newer
    // playback.
    if (!current()) co_return;
    opening_ = false;
    nowPlayingTitle_.reset();
    nowPlayingId_.reset();
    audioMessage_ = kCouldNotOpen;
    refreshSoon_.ask();
    co_return;
  }
  // Playback was stopped or replaced while the process was starting. stop() could not reach it
  // then, since player_ is set only below, so it has to be ended here or it would go on playing
  // with nothing to control it.
  if (!current()) {
    // The lambda captures nothing and takes the process as a parameter: a parameter is kept in the
    // coroutine's frame, while captures would die with the temporary lambda.
    platform::spawn(
        [](std::shared_ptr<platform::ChildProcess> stale) -> platform::Task<void> { co_await stale->stop(); }(process),
        "Ending a stale church player");
    co_return;
  }
  player_ = process;
  opening_ = false;
  refreshSoon_.ask();
  // The local process pointer keeps the object alive during this wait, even after stop() has moved
  // player_ away.
  platform::ChildExit exit = co_await process->exited();
  // stop() raises the generation before ending the process, so the exit status of a player stopped
  // on purpose is not reported as a playback error.
  if (!current()) co_return;
  player_.reset();
  nowPlayingTitle_.reset();
  nowPlayingId_.reset();
  if (!exit.ok()) audioMessage_ = kCouldNotPlay;
  refreshSoon_.ask();
}

void DiroChurchScreen::stop() {
  // Raising the counter disowns whatever is under way, whether a resolver, a starting process, a
  // wait for an exit or a pending scroll. It happens even when player_ is empty, because a player
  // still being opened can only be cancelled this way.
  ++playbackGeneration_;
  if (std::shared_ptr<platform::ChildProcess> running = std::move(player_)) {
    // stop() sends SIGTERM, then SIGKILL once its grace period has passed.
    platform::spawn([](std::shared_ptr<platform::ChildProcess> process) -> platform::Task<void> {
      co_await process->stop();
    }(std::move(running)), "Ending the church player");
  }
  player_.reset();
  nowPlayingTitle_.reset();
  nowPlayingId_.reset();
  opening_ = false;
  refreshSoon_.ask();
}

void DiroChurchScreen::bringPanelIntoView(std::uint64_t generation) {
  // The header (row 0) holds the panel; the list scrolls to it whether or not it is built.
  if (generation != playbackGeneration_ || !nowPlayingId_) return;
  list_->scrollToIndex(0, kPanelAlignment, kPanelScroll);
}

void DiroChurchScreen::refreshAll() {
  allRowsStale_ = true;
  refresh();
}

// Works in two ways. When the records or the form changed, all rows are told to rebuild. Otherwise
// only the header and the rows whose playing mark changed are. The pending request is cancelled
// first, since refreshAll also calls this directly.
void DiroChurchScreen::refresh() {
  refreshSoon_.cancel();
  title_->set_text(openCollection_ ? openCollection_->title : "Church");
  const int count = 1 + static_cast<int>(records_.size());
  if (allRowsStale_) {
    allRowsStale_ = false;
    shownPlayingId_ = nowPlayingId_;
    if (rows_.count() != count) rows_.setCount(count);
    // Needed even when the count stays the same: going from one list of 12 records to another
    // keeps 13 rows, yet all of them show something else.
    rows_.rowsChanged(0, count);
    return;
  }
  // Rebuilding every row would move the list's place to the top; only what changed goes.
  rows_.rowsChanged(0, 1);
  // shownPlayingId_ is what the rows were last drawn with, so several changes between two
  // refreshes collapse into one. With records a, b and c, going from a to c rebuilds rows 1 and 3
  // and leaves row 2 alone. When nothing plays, the empty optional equals no id.
  if (shownPlayingId_ == nowPlayingId_) return;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].id == shownPlayingId_ || records_[i].id == nowPlayingId_) rows_.rowsChanged(static_cast<int>(i) + 1, 1);
  }
  shownPlayingId_ = nowPlayingId_;
}

std::unique_ptr<Gtk::Widget> DiroChurchScreen::buildRow(int index) {
  if (index == 0) return buildHeader();
  return buildRecord(records_.at(static_cast<std::size_t>(index - 1)));
}

// Returns the inner box to fill, not the framed widget; the frame, with the key, is already packed
// into the header. In the phone form the box is its own frame.
Gtk::Box& DiroChurchScreen::panel(Gtk::Box& header, const std::string& key, Gtk::Orientation orientation) {
  auto* inside = Gtk::make_managed<Gtk::Box>(orientation, orientation == Gtk::ORIENTATION_VERTICAL ? 8 : 12);
  if (wide_) {
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .borderRadius = ui::CornerRadii::all(22), .insets = dashboard::DiroDashSurfaceInsets::all(16), .frost = true});
    ui::setKey(*surface, key);
    surface->add(*inside);
    header.pack_start(*surface, Gtk::PACK_SHRINK);
  } else {
    inside->get_style_context()->add_class("diro-card");
    ui::setKey(*inside, key);
    header.pack_start(*inside, Gtk::PACK_SHRINK);
  }
  return *inside;
}

Gtk::Label& DiroChurchScreen::headerLabel(const std::string& text, const char* styleClass, const std::string& key,
                                          bool muted) {
  Gtk::Label& label = keyedLabel(text, styleClass, key);
  // Only the wide form sets a colour of its own; on a phone the label keeps what its style class
  // gives.
  if (wide_) setInk(label, muted ? palette().muted : palette().ink);
  return label;
}

// Builds row 0 from the current members, and since refresh() replaces this row each time it runs,
// no pointer to a widget in here may be kept.
std::unique_ptr<Gtk::Widget> DiroChurchScreen::buildHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (DiroChurchSection section : kDiroChurchSections) {
    auto* chip = Gtk::make_managed<Gtk::Button>(sectionName(section));
    chip->get_style_context()->add_class("diro-chip");
    ui::setKey(*chip, "church-section-" + diroChurchSectionKey(section));
    if (section == section_) {
      chip->get_style_context()->add_class("selected");
      // Passing false adds the flag to the button's other state flags instead of replacing them.
      chip->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    }
    chip->signal_clicked().connect([this, section] { select(section); });
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  if (wide_) {
    Gtk::Box& sections = panel(*header, "church-sections-panel", Gtk::ORIENTATION_VERTICAL);
    sections.pack_start(headerLabel("Church collections", "diro-title-large", "church-collections-heading"),
                        Gtk::PACK_SHRINK);
    sections.pack_start(*chips, Gtk::PACK_SHRINK);
  } else {
    header->pack_start(*chips, Gtk::PACK_SHRINK);
  }

  if (openCollection_) {
    auto* back = Gtk::make_managed<Gtk::Button>();
    auto* backBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    backBox->pack_start(icon("go-previous-symbolic"), Gtk::PACK_SHRINK);
    backBox->pack_start(*Gtk::make_managed<Gtk::Label>("Categories"), Gtk::PACK_SHRINK);
    back->add(*backBox);
    back->set_halign(Gtk::ALIGN_START);
    ui::setKey(*back, "church-categories");
    back->signal_clicked().connect(sound::DiroOsSoundControls::press(*back, [this] { select(section_); }));
    header->pack_start(*back, Gtk::PACK_SHRINK);
    // The phone form shows the stored description and leaves the line out when it is empty; the
    // wide form always has a line, because recordDescription supplies a stock sentence.
    const std::string line = wide_ ? recordDescription(section_, true, *openCollection_, true)
                                   : openCollection_->description;
    if (!line.empty()) {
      header->pack_start(headerLabel(line, "diro-body-medium", "church-collection-description", true), Gtk::PACK_SHRINK);
    }
  }

  if (nowPlayingTitle_) {
    Gtk::Box& playing = panel(*header, "church-now-playing", Gtk::ORIENTATION_HORIZONTAL);
    auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    words->pack_start(headerLabel("Now playing", "diro-label-medium", "church-now-playing-heading", true),
                      Gtk::PACK_SHRINK);
    words->pack_start(headerLabel(*nowPlayingTitle_, "diro-title-medium", "church-now-playing-title"), Gtk::PACK_SHRINK);
    words->pack_start(headerLabel(opening_ ? "Opening audio\u2026" : "Playing", "diro-body-small",
                                  "church-now-playing-status", true),
                      Gtk::PACK_SHRINK);
    playing.pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button& stopButton = dashboard::diroIconButton("media-playback-stop-symbolic", "Stop audio", "church-stop-audio");
    stopButton.set_valign(Gtk::ALIGN_CENTER);
    stopButton.signal_clicked().connect(sound::DiroOsSoundControls::press(stopButton, [this] { stop(); }));
    playing.pack_start(stopButton, Gtk::PACK_SHRINK);
  }
  if (audioMessage_) header->pack_start(headerLabel(*audioMessage_, "diro-body-medium", "church-audio-message"), Gtk::PACK_SHRINK);

  switch (status_) {
    case ListStatus::loading: {
      dashboard::DiroAlephLoader::Options loader;
      loader.size = 88;
      loader.color = dashboard::diroCommunityAccent(*this, 0xFFD8B560);
      loader.label = "Loading";
      auto* emblem = Gtk::make_managed<dashboard::DiroAlephLoader>(loader);
      ui::setKey(*emblem, "church-loading");
      emblem->set_halign(Gtk::ALIGN_CENTER);
      header->pack_start(*emblem, Gtk::PACK_SHRINK);
      break;
    }
    case ListStatus::failed: {
      header->pack_start(headerLabel(kLoadFailed, "diro-body-medium", "church-load-failure"), Gtk::PACK_SHRINK);
      auto* retry = Gtk::make_managed<Gtk::Button>("Retry");
      retry->set_halign(Gtk::ALIGN_START);
      ui::setKey(*retry, "church-retry");
      retry->get_style_context()->add_class("diro-outlined");
      retry->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry, [this] { load(); }));
      header->pack_start(*retry, Gtk::PACK_SHRINK);
      break;
    }
    case ListStatus::ready:
      if (records_.empty()) header->pack_start(headerLabel(kEmpty, "diro-body-medium", "church-empty"), Gtk::PACK_SHRINK);
      break;
  }
  header->show_all();
  return header;
}

// The same row serves both levels: without an open collection a record is a collection that opens
// on a tap, and inside one it is a recording that plays. The optional colours stay empty on a
// phone, which leaves the text to the theme.
std::unique_ptr<Gtk::Widget> DiroChurchScreen::buildRecord(const DiroChurchRecord& record) {
  const bool collection = !openCollection_;
  const bool selected = nowPlayingId_ == record.id;
  auto button = std::make_unique<Gtk::Button>();
  Gtk::Button* entry = button.get();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  std::optional<ui::Argb> ink;
  std::optional<ui::Argb> muted;
  if (wide_) {
    const dashboard::DiroDashPalette& colours = palette();
    // The lines sit on the surface, whose glass lets the backdrop through and whose grain and
    // weave darken it a little: they keep a margin above the 4.5 : 1 they need.
    const ui::Argb fill = (selected ? colours.softAccent : colours.surface) | 0xFF000000u;
    // The fill had its alpha bits set to full just above, so 0x40102030 counts as 0xFF102030, and
    // the contrast is worked out on an opaque estimate of the card. That estimate differs for the
    // selected row, so both text colours are derived again for each row.
    const ui::Argb card = ui::mix(colours.background, fill, 0.42);
    ink = ui::readableOn(selected ? colours.action : colours.ink, card, 5.5, colours.ink);
    muted = ui::readableOn(colours.muted, card, 5.5, colours.ink);
    auto* leading = Gtk::make_managed<ui::TintedIcon>(
        collection ? "accessories-dictionary-symbolic" : "audio-headphones-symbolic", 22, palette().accent);
    leading->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*leading, Gtk::PACK_SHRINK);
  }
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& title = ui::wrappingLabel(record.title, "diro-title-medium");
  title.set_xalign(0);
  if (ink) setInk(title, *ink);
  words->pack_start(title, Gtk::PACK_SHRINK);
  std::string second;
  if (wide_) {
    // In the wide form a recording also gets a second line, such as whether its audio is
    // available; on a phone only collections have one.
    second = recordDescription(section_, !collection, record, false);
  } else if (collection) {
    second = record.description;
  }
  if (!second.empty()) {
    auto* line = Gtk::make_managed<Gtk::Label>(second);
    line->set_xalign(0);
    line->set_line_wrap(true);
    // GTK applies the line limit only to a label that both wraps and ellipsizes, so these three
    // settings belong together.
    line->set_lines(2);
    line->set_ellipsize(Pango::ELLIPSIZE_END);
    line->get_style_context()->add_class("diro-body-small");
    if (muted) setInk(*line, *muted);
    words->pack_start(*line, Gtk::PACK_SHRINK);
  }
  words->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  const char* trailing = collection ? "go-next-symbolic"
                         : record.audioUrl ? "media-playback-start-symbolic"
                                           : "audio-volume-muted-symbolic";
  Gtk::Image& trailingIcon = icon(trailing);
  trailingIcon.set_valign(Gtk::ALIGN_CENTER);
  if (ink) setInk(trailingIcon, *ink);
  row->pack_start(trailingIcon, Gtk::PACK_SHRINK);
  if (collection) {
    // The handler holds its own copy of the record, because load() clears records_ and a reference
    // into it would dangle.
    entry->signal_clicked().connect([this, record] { select(section_, record); });
  } else if (record.audioUrl) {
    entry->signal_clicked().connect([this, record] { play(record); });
  } else {
    entry->set_sensitive(false);  // without audio a recording has no tap
  }
  if (selected) entry->set_state_flags(Gtk::STATE_FLAG_SELECTED, false);

  // On a phone a bordered entry; wide, a flat one around a dashboard surface, tinted while its
  // recording plays.
  if (wide_) {
    entry->get_style_context()->add_class("flat");
    // The button's own padding is removed so that the surface inside reaches its edges and
    // provides the visible frame.
    ui::setOwnLook(*entry, "padding: 0; border-radius: 20px;");
    dashboard::DiroDashSurface::Options surface{.borderRadius = ui::CornerRadii::all(20),
                                                .insets = dashboard::DiroDashSurfaceInsets::all(14)};
    if (selected) surface.color = palette().softAccent;
    auto* card = Gtk::make_managed<dashboard::DiroDashSurface>(surface);
    card->add(*row);
    entry->add(*card);
  } else {
    entry->get_style_context()->add_class("diro-outlined");
    entry->add(*row);
  }
  entry->show_all();
  return button;
}

// Ties the screen to ffplay. The resolver runs for each playback and not when the screen opens, so
// a missing tool shows up only as a message after a tap, while browsing still works.
std::unique_ptr<DiroChurchScreen> diroLiteChurch(DiroChurchLibrary library, DiroChurchSection initialSection) {
  DiroChurchScreen::Options options;
  options.initialSection = initialSection;
  return std::make_unique<DiroChurchScreen>(
      std::move(library), [] { return devices::resolveDiroMediaTool("ffplay"); }, options);
}

}  // namespace diro::church
