#include <diro/programs/pages/native_profile_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/wrap.h>

namespace diro::programs {
namespace {

constexpr const char* kProfileIcon = "avatar-default-symbolic";

struct FieldSpec {
  const char* section;
  const char* label;
  const char* key;
};
constexpr std::array<FieldSpec, 4> kFields{{
    {"Your name", "Name", "profile-display-name"},
    {"Temple identity", "Temple name", "profile-temple-name"},
    {"Public handle", "Public handle", "profile-handle"},
    {"About You", "A short introduction", "profile-about-me"},
}};

struct StatSpec {
  const char* label;
  const char* key;
};
constexpr std::array<StatSpec, 4> kStats{{
    {"Rings", "profile-stat-rings"},
    {"Reward level", "profile-stat-reward-level"},
    {"Offering level", "profile-stat-offering-level"},
    {"Temperature", "profile-stat-temperature"},
}};

}  // namespace

DiroNativeProfilePage::DiroNativeProfilePage(std::function<void()> onBack, std::function<void()> onHome,
                                             DiroNativeProfileAdapters adapters)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), adapters_(std::move(adapters)) {
  std::unique_ptr<Gtk::Widget> trailing;
  if (adapters_.load) {
    refresh_ = &dashboard::diroIconButton(kProgramRefreshIcon, "Refresh profile", "profile-refresh");
    refresh_->signal_clicked().connect([this] { load(); });
    trailing.reset(refresh_);
  }
  frame_ = programFrameOverList(*this, "profile-overview-list", list_,
                                {.programId = "profile",
                                 .title = "Identity",
                                 .subtitle = "Your name and temple",
                                 .icon = kProfileIcon,
                                 .onBack = std::move(onBack),
                                 .onHome = std::move(onHome),
                                 .trailing = std::move(trailing)});
  // The statistics follow the reporter while the page is open.
  if (adapters_.activity) activity_ = adapters_.activity->listen([this] { describe(); });
  // Every layout of the list's rows (a scroll, rows that grew, a new size) may bring a tile into
  // view whose figure was held back.
  listLaidOut_ = list_->view().get_child()->signal_size_allocate().connect(
      [this](Gtk::Allocation&) {
        if (figuresHeld_) showHeldFigures();
      },
      true);
  describe();
  load();
}

DiroNativeProfilePage::~DiroNativeProfilePage() { listLaidOut_.disconnect(); }

void DiroNativeProfilePage::describe() {
  if (refresh_) refresh_->set_sensitive(!loading_ && !saving_);
  list_->setRows(rows());
  showFigures();
}

namespace {

// Whether some of `widget` lies within the view of the list's rows (its scrollable) now.
bool inView(Gtk::Widget& widget, Gtk::Widget& view) {
  if (!widget.get_mapped()) return false;
  int x = 0;
  int y = 0;
  if (!widget.translate_coordinates(view, 0, 0, x, y)) return false;
  return y < view.get_allocated_height() && y + widget.get_allocated_height() > 0;
}

}  // namespace

// The figures change in their tiles: while the user counts as active the time used today moves
// every second, and building the section again for it cost a layout of the whole list a second.
// A tile built beyond the view (the list builds rows ahead of a scroll) keeps its figure until
// it comes into view: a new text is a new layout of the list and a frame, with nothing on
// screen changed.
void DiroNativeProfilePage::showFigures() {
  const std::vector<std::string> texts = figures();
  figuresHeld_ = false;
  for (std::size_t i = 0; i < kStats.size(); ++i) {
    auto* value = dynamic_cast<Gtk::Label*>(ui::findByKey(*this, std::string(kStats[i].key) + "-value", ui::Reach::all));
    if (!value || value->get_text() == texts[i]) continue;
    if (inView(*value, *list_->view().get_child())) {
      value->set_text(texts[i]);
    } else {
      figuresHeld_ = true;
    }
  }
}

void DiroNativeProfilePage::showHeldFigures() {
  auto* tiles = ui::findByKey(*this, "profile-stats", ui::Reach::all);
  if (!tiles) {
    figuresHeld_ = false;  // the section went; a new one is built with the figures of then
    return;
  }
  if (inView(*tiles, *list_->view().get_child())) showFigures();
}

std::vector<ui::DescribedRow> DiroNativeProfilePage::rows() {
  std::vector<ui::DescribedRow> rows;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    rows.push_back({.key = std::string(kFields[i].key) + "-section",
                    .build = [this, i] { return fieldSection(i, kFields[i].section); }});
  }
  const bool canSave = adapters_.save && !saving_;
  rows.push_back({.key = "profile-keep-session", .content = saving_ ? "saving" : canSave ? "ready" : "off",
                  .build = [this, canSave] {
                    const ProgramLook& look = frame_->look();
                    std::function<void()> action;
                    // The sound follows the save; the page, not the button (which the save
                    // builds again), says where it plays.
                    if (canSave) action = sound::DiroOsSoundControls::pressAwaiting(*this, [this] { return save(); });
                    return withGapBelow(primaryButton(look, {.key = "profile-keep-session",
                                                             .label = saving_ ? "Saving…" : "Save profile",
                                                             .icon = kProgramSaveIcon,
                                                             .action = std::move(action),
                                                             .pressSound = false}));
                  }});
  addStatusRow(rows, frame_->look(), status_, "profile-status");
  // Built once; showFigures() keeps its figures current (a section built later shows them too).
  std::string content;
  for (const StatSpec& stat : kStats) content += std::string(stat.label) + "\n";
  rows.push_back({.key = "profile-stats", .content = content, .build = [this] {
                    return stats(frame_->look(), figures());
                  }});
  return rows;
}

std::unique_ptr<Gtk::Widget> DiroNativeProfilePage::fieldSection(std::size_t field, const std::string& title) {
  const ProgramLook& look = frame_->look();
  std::unique_ptr<Gtk::Widget> input;
  if (field == 3) {
    input = programMultilineField(fields_[field], {.key = kFields[field].key,
                                                   .label = kFields[field].label,
                                                   .minLines = 3,
                                                   .maxLines = 7});
  } else {
    input = programTextField(fields_[field],
                             {.key = kFields[field].key,
                              .label = kFields[field].label,
                              .textInputAction = field == 0 ? ui::TextInputAction::next : ui::TextInputAction::done});
  }
  return section(look, {.title = title}, std::move(input));
}

std::vector<std::string> DiroNativeProfilePage::figures() const {
  const platform::Json rewards = adapters_.rewardStats ? adapters_.rewardStats() : platform::Json();
  const platform::Json* rewardStats = adapters_.rewardStats ? &rewards : nullptr;
  const platform::Json* document = loaded_ ? &*loaded_ : nullptr;
  std::optional<std::int64_t> active;
  if (adapters_.todayActiveMilliseconds) active = adapters_.todayActiveMilliseconds();
  return {diroProfileStatText(rewardStats, document, "ringCount"),
          diroProfileStatText(rewardStats, document, "rewardLevel"),
          diroProfileStatText(rewardStats, document, "altarLevel"),
          diroProfileTemperatureText(rewardStats, document, active)};
}

std::unique_ptr<Gtk::Widget> DiroNativeProfilePage::stats(const ProgramLook& look,
                                                          const std::vector<std::string>& figures) {
  auto tiles = std::make_unique<ui::Wrap>(ui::WrapOptions{.spacing = 10, .runSpacing = 10});
  for (std::size_t i = 0; i < kStats.size(); ++i) {
    tiles->add(*Gtk::manage(profileStat(look, kStats[i].label, figures[i], kStats[i].key).release()));
  }
  tiles->show_all();
  return section(look, {.title = "Temple stats", .key = "profile-stats"}, std::move(tiles));
}

void DiroNativeProfilePage::load() {
  if (!adapters_.load || loading_ || saving_) return;
  loading_ = true;
  describe();
  lifetime_.spawn(loadStats(), "Loading the profile");
}

platform::Task<void> DiroNativeProfilePage::loadStats() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<platform::Json> document;
  try {
    platform::Task<platform::Json> reading = adapters_.load();
    document = co_await std::move(reading);
  } catch (const std::exception&) {
    // The adapter's own sentence is not the page's to show.
  }
  if (!ticket.holds()) co_return;
  bool failed = !document;
  if (document) {
    loaded_ = std::move(document);
    DiroProfileTexts texts;
    for (std::size_t i = 0; i < fields_.size(); ++i) texts[i] = fields_[i].text();
    try {
      diroTakeLoadedProfile(*loaded_, texts, lastLoaded_);
    } catch (const std::exception&) {
      failed = true;  // the keys before the refused one are taken all the same
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].text() != texts[i]) fields_[i].setText(texts[i]);
    }
  }
  if (failed) {
    status_ = kRefreshFailed;
  } else if (status_ == kRefreshFailed) {
    status_.reset();
  }
  loading_ = false;
  describe();
}

platform::Task<void> DiroNativeProfilePage::save() {
  if (!adapters_.save || saving_) co_return;
  std::array<std::string, 4> texts;
  for (std::size_t i = 0; i < fields_.size(); ++i) texts[i] = platform::diroTrimmedText(fields_[i].text());
  if (texts[0].empty()) {
    status_ = kNameRequired;
    describe();
    co_return;
  }
  saving_ = true;
  status_.reset();
  describe();
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  bool saved = true;
  try {
    platform::Task<void> sending = adapters_.save(texts[0], texts[1], texts[2], texts[3]);
    co_await std::move(sending);
  } catch (const std::exception&) {
    saved = false;
  }
  if (!ticket.holds()) co_return;
  status_ = saved ? kSaved : kSaveUnconfirmed;
  saving_ = false;
  describe();
}

}  // namespace diro::programs
