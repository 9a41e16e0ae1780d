#include <diro/church/pages/church_screen.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/devices/diro_system_media_process.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <chrono>

namespace diro::church {
namespace {

constexpr std::chrono::milliseconds kPanelScroll{250};
constexpr double kPanelAlignment = 0.05;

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

DiroChurchScreen::DiroChurchScreen(DiroChurchLibrary library, AudioToolResolver resolveAudioTool, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      library_(std::move(library)),
      resolveAudioTool_(std::move(resolveAudioTool)),
      section_(options.initialSection),
      rows_(1, [this](int index) { return index == 0 ? std::string("church-header") : "church-record-" + records_.at(index - 1).id; }),
      refreshSoon_([this] { refresh(); }),
      scrollSoon_([this] {
        if (nowPlayingId_ && list_) list_->scrollToIndex(0, kPanelAlignment, kPanelScroll);
      }) {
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
  list_ = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildRow(index); }, std::move(listOptions));
  ui::setKey(*list_, "church-list");
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  load();
}

DiroChurchScreen::~DiroChurchScreen() {
  stop();
  lifetime_.end();
}

void DiroChurchScreen::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = dashboard::diroIsTablet(*this);
  if (wide != wide_) {
    wide_ = wide;
    refreshSoon_.ask();
  }
}

std::string DiroChurchScreen::recordDescription(DiroChurchSection section, bool collectionOpen,
                                                const DiroChurchRecord& record, bool asCollection) {
  const std::string description = platform::diroTrimmedText(record.description);
  if (!description.empty()) return description;
  if (collectionOpen && !asCollection) {
    return record.audioUrl ? "Listen to this recording." : "Audio is not available for this recording.";
  }
  std::string title = platform::diroTrimmedText(record.title);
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
  ticket.check();
  if (request != loadRequest_) co_return;  // a later view or retry replaced this request
  status_ = failed ? ListStatus::failed : ListStatus::ready;
  records_ = std::move(records);
  refreshSoon_.ask();
}

void DiroChurchScreen::play(const DiroChurchRecord& recording) {
  if (!recording.audioUrl || opening_) return;
  stop();
  const std::uint64_t generation = playbackGeneration_;
  opening_ = true;
  audioMessage_.reset();
  nowPlayingTitle_ = recording.title;
  nowPlayingId_ = recording.id;
  refreshSoon_.ask();
  scrollSoon_.ask();
  lifetime_.spawn(runPlayer(recording, generation), "Playing a church recording");
}

platform::Task<void> DiroChurchScreen::runPlayer(DiroChurchRecord recording, std::uint64_t generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto current = [this, &ticket, generation] { return ticket.holds() && playbackGeneration_ == generation; };
  std::shared_ptr<platform::ChildProcess> process;
  bool failed = false;
  try {
    AudioToolResolver resolve = resolveAudioTool_;
    platform::Task<std::string> resolving = resolve();
    std::string tool = co_await std::move(resolving);
    if (!current()) co_return;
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
    if (!current()) co_return;
    opening_ = false;
    nowPlayingTitle_.reset();
    nowPlayingId_.reset();
    audioMessage_ = kCouldNotOpen;
    refreshSoon_.ask();
    co_return;
  }
  if (!current()) {
    platform::spawn(
        [](std::shared_ptr<platform::ChildProcess> stale) -> platform::Task<void> { co_await stale->stop(); }(process),
        "Ending a stale church player");
    co_return;
  }
  player_ = process;
  opening_ = false;
  refreshSoon_.ask();
  platform::ChildExit exit = co_await process->exited();
  if (!current()) co_return;
  player_.reset();
  nowPlayingTitle_.reset();
  nowPlayingId_.reset();
  if (!exit.ok()) audioMessage_ = kCouldNotPlay;
  refreshSoon_.ask();
}

void DiroChurchScreen::stop() {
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

void DiroChurchScreen::refresh() {
  title_->set_text(openCollection_ ? openCollection_->title : "Church");
  const int count = 1 + static_cast<int>(records_.size());
  if (rows_.count() != count) rows_.setCount(count);
  rows_.rowsChanged(0, count);
}

std::unique_ptr<Gtk::Widget> DiroChurchScreen::buildRow(int index) {
  if (index == 0) return buildHeader();
  return buildRecord(records_.at(static_cast<std::size_t>(index - 1)));
}

std::unique_ptr<Gtk::Widget> DiroChurchScreen::buildHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (DiroChurchSection section : kDiroChurchSections) {
    auto* chip = Gtk::make_managed<Gtk::Button>(sectionName(section));
    chip->get_style_context()->add_class("diro-chip");
    ui::setKey(*chip, "church-section-" + diroChurchSectionKey(section));
    if (section == section_) {
      chip->get_style_context()->add_class("selected");
      chip->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    }
    chip->signal_clicked().connect([this, section] { select(section); });
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  if (wide_) {
    auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    panel->get_style_context()->add_class("diro-card");
    panel->pack_start(keyedLabel("Church collections", "diro-title-medium", "church-collections-heading"),
                      Gtk::PACK_SHRINK);
    panel->pack_start(*chips, Gtk::PACK_SHRINK);
    header->pack_start(*panel, Gtk::PACK_SHRINK);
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
    const std::string line = wide_ ? recordDescription(section_, true, *openCollection_, true)
                                   : openCollection_->description;
    if (!line.empty()) header->pack_start(keyedLabel(line, "diro-body-medium", "church-collection-description"), Gtk::PACK_SHRINK);
  }

  if (nowPlayingTitle_) {
    auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    panel->get_style_context()->add_class("diro-card");
    ui::setKey(*panel, "church-now-playing");
    auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    words->pack_start(ui::wrappingLabel("Now playing", "diro-label-medium"), Gtk::PACK_SHRINK);
    words->pack_start(keyedLabel(*nowPlayingTitle_, "diro-title-medium", "church-now-playing-title"), Gtk::PACK_SHRINK);
    words->pack_start(keyedLabel(opening_ ? "Opening audio\u2026" : "Playing", "diro-body-small", "church-now-playing-status"),
                      Gtk::PACK_SHRINK);
    panel->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button& stopButton = dashboard::diroIconButton("media-playback-stop-symbolic", "Stop audio", "church-stop-audio");
    stopButton.set_valign(Gtk::ALIGN_CENTER);
    stopButton.signal_clicked().connect(sound::DiroOsSoundControls::press(stopButton, [this] { stop(); }));
    panel->pack_start(stopButton, Gtk::PACK_SHRINK);
    header->pack_start(*panel, Gtk::PACK_SHRINK);
  }
  if (audioMessage_) header->pack_start(keyedLabel(*audioMessage_, "diro-body-medium", "church-audio-message"), Gtk::PACK_SHRINK);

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
      header->pack_start(keyedLabel(kLoadFailed, "diro-body-medium", "church-load-failure"), Gtk::PACK_SHRINK);
      auto* retry = Gtk::make_managed<Gtk::Button>("Retry");
      retry->set_halign(Gtk::ALIGN_START);
      ui::setKey(*retry, "church-retry");
      retry->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry, [this] { load(); }));
      header->pack_start(*retry, Gtk::PACK_SHRINK);
      break;
    }
    case ListStatus::ready:
      if (records_.empty()) header->pack_start(keyedLabel(kEmpty, "diro-body-medium", "church-empty"), Gtk::PACK_SHRINK);
      break;
  }
  header->show_all();
  return header;
}

std::unique_ptr<Gtk::Widget> DiroChurchScreen::buildRecord(const DiroChurchRecord& record) {
  auto entry = std::make_unique<Gtk::Button>();
  entry->get_style_context()->add_class(wide_ ? "diro-card" : "diro-outlined");
  const bool collection = !openCollection_;
  if (nowPlayingId_ == record.id) entry->set_state_flags(Gtk::STATE_FLAG_SELECTED, false);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  if (wide_) row->pack_start(icon(collection ? "accessories-dictionary-symbolic" : "audio-headphones-symbolic"), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& title = ui::wrappingLabel(record.title, "diro-title-medium");
  title.set_xalign(0);
  words->pack_start(title, Gtk::PACK_SHRINK);
  std::string second;
  if (wide_) {
    second = recordDescription(section_, !collection, record, false);
  } else if (collection) {
    second = record.description;
  }
  if (!second.empty()) {
    auto* line = Gtk::make_managed<Gtk::Label>(second);
    line->set_xalign(0);
    line->set_line_wrap(true);
    line->set_lines(2);
    line->set_ellipsize(Pango::ELLIPSIZE_END);
    line->get_style_context()->add_class("diro-body-small");
    words->pack_start(*line, Gtk::PACK_SHRINK);
  }
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  const char* trailing = collection ? "go-next-symbolic"
                         : record.audioUrl ? "media-playback-start-symbolic"
                                           : "audio-volume-muted-symbolic";
  row->pack_start(icon(trailing), Gtk::PACK_SHRINK);
  entry->add(*row);
  if (collection) {
    entry->signal_clicked().connect([this, record] { select(section_, record); });
  } else if (record.audioUrl) {
    entry->signal_clicked().connect([this, record] { play(record); });
  } else {
    entry->set_sensitive(false);
  }
  entry->show_all();
  return entry;
}

std::unique_ptr<DiroChurchScreen> diroLiteChurch(DiroChurchLibrary library, DiroChurchSection initialSection) {
  DiroChurchScreen::Options options;
  options.initialSection = initialSection;
  return std::make_unique<DiroChurchScreen>(
      std::move(library), [] { return devices::resolveDiroMediaTool("ffplay"); }, options);
}

}  // namespace diro::church
