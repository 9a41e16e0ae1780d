/*
 * Builds the sound library page and plays the variation whose button is pressed. The constructor
 * makes the whole widget tree, nesting expanders by theme and then by event around one button per
 * stored asset, and notes each button in rows_. A press goes through play, which locks the rows
 * and spawns preview; preview waits for the engine, turns the result into a message or none, and
 * unlocks them. playing_ and message_ hold the page's state, and showState copies them to the
 * widgets, so a change to either needs a call to it.
 */
#include <diro/ui/column_parts.h>
#include <diro/sound/os_sound_gallery.h>

#include <diro/dashboard/app_bar.h>
#include <diro/sound/os_sound_controls.h>

#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::sound {
namespace {

// Underscores become spaces and nothing else changes, so "door_open" is shown as "door open",
// still in lower case.
std::string spokenName(std::string_view wireName) {
  std::string name(wireName);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

}  // namespace

DiroOsSoundGallery::DiroOsSoundGallery(std::shared_ptr<DiroOsSoundEngine> engine)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), engine_(std::move(engine)) {
  get_style_context()->add_class("diro-scaffold");
  auto& title = ui::wrappingLabel("Sound library", "diro-app-bar-title");
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(
      dashboard::DiroAppBar::Options{.title = &title});
  pack_start(*bar, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(buildList());
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // showState dereferences messageLabel_, which buildList sets, so it has to come after the list
  // is built.
  showState();
}

Gtk::Widget& DiroOsSoundGallery::buildList() {
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list->set_border_width(16);
  list->pack_start(ui::wrappingLabel("Preview every original sound and variation. Alarm sounds are labeled separately.",
                         "diro-body-medium"),
                   Gtk::PACK_SHRINK);
  messageLabel_ = &ui::wrappingLabel("", "diro-body-medium");
  // Keeps show_all_children in the constructor from revealing the empty label; showState decides
  // whether it is visible.
  messageLabel_->set_no_show_all(true);
  list->pack_start(*messageLabel_, Gtk::PACK_SHRINK);
  for (DiroOsSoundTheme theme : kPackagedOsSoundThemes) list->pack_start(buildTheme(theme), Gtk::PACK_SHRINK);
  return *list;
}

Gtk::Widget& DiroOsSoundGallery::buildTheme(DiroOsSoundTheme theme) {
  auto* section = Gtk::make_managed<Gtk::Expander>(std::string(themeLabel(theme)));
  section->get_style_context()->add_class("diro-card");
  auto* events = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (const DiroOsSoundEventFields& fields : allOsSoundEvents()) {
    auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    heading->pack_start(ui::wrappingLabel(spokenName(fields.wireName), "diro-title-medium"), Gtk::PACK_SHRINK);
    if (fields.priority == DiroOsSoundPriority::critical || fields.priority == DiroOsSoundPriority::attention) {
      heading->pack_start(ui::wrappingLabel("Alarm or urgent attention", "diro-body-small"), Gtk::PACK_SHRINK);
    }
    auto* entry = Gtk::make_managed<Gtk::Expander>();
    entry->set_label_widget(*heading);
    entry->get_style_context()->add_class("diro-list-tile");
    auto* variations = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    const DiroOsSoundAssetList& assets = engine_->library().assetsFor(theme, fields.event);
    for (std::size_t index = 0; index < assets.size(); ++index) {
      auto* row = Gtk::make_managed<Gtk::Button>();
      auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      content->pack_start(*Gtk::make_managed<Gtk::Image>("media-playback-start-symbolic", Gtk::ICON_SIZE_BUTTON),
                          Gtk::PACK_SHRINK);
      // The label counts from one, the engine from zero: index 0 reads "Variation 1", yet 0 is
      // what goes into the row and on to previewAsset.
      content->pack_start(ui::wrappingLabel("Variation " + std::to_string(index + 1), "diro-body-large"), Gtk::PACK_EXPAND_WIDGET);
      row->add(*content);
      row->get_style_context()->add_class("diro-text");
      row->get_style_context()->add_class("diro-list-tile");
      rows_.push_back({row, theme, fields.event, static_cast<int>(index)});
      // The handler keeps its own copy of the row, because a later push_back can move the elements
      // of rows_ and leave a reference to them dangling.
      const Row held = rows_.back();
      row->signal_clicked().connect([this, held] { play(held); });
      variations->pack_start(*row, Gtk::PACK_SHRINK);
    }
    entry->add(*variations);
    events->pack_start(*entry, Gtk::PACK_SHRINK);
  }
  section->add(*events);
  return *section;
}

void DiroOsSoundGallery::play(const Row& row) {
  if (playing_) return;
  // Set before the task is spawned, so a further press returns at the test above until preview
  // clears the flag.
  playing_ = true;
  message_.reset();
  showState();
  lifetime_.spawn(preview(row.theme, row.event, row.index), "Previewing an OS sound");
}

platform::Task<void> DiroOsSoundGallery::preview(DiroOsSoundTheme theme, DiroOsSoundEvent event, int index) {
  // Taken before the wait, since the page may be gone when the coroutine resumes; after the wait,
  // the page's members are touched only once the check has passed.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Three outcomes: empty after a std::exception, false for the muted message, and true, which
  // leaves message_ empty.
  std::optional<bool> played;
  try {
    played = co_await engine_->previewAsset(theme, event, index);
  } catch (const std::exception&) {
    played.reset();
  }
  // Left during the preview: nothing to show it on.
  ticket.check();
  if (!played) {
    message_ = kFailedMessage;
  } else if (!*played) {
    message_ = kMutedMessage;
  }
  playing_ = false;
  showState();
}

void DiroOsSoundGallery::showState() {
  for (const Row& row : rows_) row.button->set_sensitive(!playing_);
  messageLabel_->set_text(message_.value_or(""));
  messageLabel_->set_visible(message_.has_value());
}

}  // namespace diro::sound
