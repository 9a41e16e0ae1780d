/*
 * Lets a user choose one RGB colour by sliders, a typed search or a result tile, and remembers it
 * in the preferences. The widgets are built at once, but the catalogue and the saved colour are
 * read only when the picker is first anchored in a window. Sliders and tiles meet in pick(), which
 * tells the owner and starts a delayed save, while showState() copies the fields into the widgets.
 * editGeneration_ keeps a slow load from overriding a newer choice, and searchGeneration_ lets
 * just the latest search fill the results.
 */
#include <diro/paint/pages/ostrel_color_picker.h>

#include <diro/platform/text_helpers.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gdk/gdkkeysyms.h>
#include <glib.h>

#include <cmath>

namespace diro::paint {
namespace {

// The quiet time that both the search field and the save wait for; each new keystroke or choice
// starts it again.
constexpr platform::Milliseconds kWait{250};
constexpr int kMaxQuery = 160;

// The buffer holds exactly '#', six digits and the closing zero, so the mask matters: a value with
// bits above 0xFFFFFF would print more digits and be cut short.
std::string hexCode(std::uint32_t rgb) {
  char text[8];
  g_snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

// The colour is forced opaque whatever the top byte holds. The border comes from the context
// widget's theme at the time of the call, so a swatch has to be decorated again to follow another
// theme.
ui::BoxDecoration swatchOf(std::uint32_t rgb, const Gtk::Widget& context, double radius) {
  return {.color = 0xFF000000u | (rgb & 0xFFFFFF), .borderRadius = radius,
          .borderColor = ui::Theme::of(context).colorScheme.outline, .borderWidth = 1};
}

// A wrapping, left-aligned label owned by the container it is packed into. With lines at 0 its
// height is not limited; a positive count cuts longer text with an ellipsis.
Gtk::Label& textLine(const std::string& text, const char* styleClass, int lines = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (lines > 0) {
    label->set_lines(lines);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  label->get_style_context()->add_class(styleClass);
  return *label;
}

}  // namespace

// Starts from the owner's value, or 0x800080 without one, and shows it before anything is read
// from storage. The swatch and the channel rows must exist before showState() is called, because
// it writes to them without checking.
DiroOstrelColorPicker::DiroOstrelColorPicker(DiroOstrelColorPickerConfig config,
                                             DiroOstrelColorPickerDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      config_(std::move(config)),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? *dependencies_.clock : platform::systemClock()),
      rgb_(config_.value.value_or(0x800080) & 0xFFFFFF) {
  set_name("ostrel-color-picker");
  title_.set_text(config_.title);
  title_.set_xalign(0);
  title_.get_style_context()->add_class("diro-title-medium");
  pack_start(title_, Gtk::PACK_SHRINK);

  auto* chosenRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  swatch_ = Gtk::make_managed<ui::DecoratedBox>(swatchOf(rgb_, *this, 8));
  swatch_->set_size_request(48, 48);
  swatch_->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*swatch_, "ostrel-color-swatch");
  chosenRow->pack_start(*swatch_, Gtk::PACK_SHRINK);
  chosen_.set_xalign(0);
  chosen_.set_line_wrap(true);
  chosen_.set_lines(3);
  chosen_.set_ellipsize(Pango::ELLIPSIZE_END);
  chosen_.get_style_context()->add_class("diro-body-large");
  ui::setKey(chosen_, "ostrel-color-chosen");
  chosenRow->pack_start(chosen_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*chosenRow, Gtk::PACK_SHRINK);

  for (Channel& channel : channels_) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    Gtk::Label& name = textLine(channel.name, "diro-label-large");
    name.set_size_request(52, -1);
    row->pack_start(name, Gtk::PACK_SHRINK);
    channel.scale = Gtk::make_managed<Gtk::Scale>(Gtk::Adjustment::create(0, 0, 255, 1, 10, 0));
    channel.scale->set_digits(0);
    channel.scale->set_draw_value(false);
    channel.scale->set_round_digits(0);
    ui::setKey(*channel.scale, std::string("ostrel-color-") + (channel.shift == 16 ? "red" : channel.shift == 8 ? "green" : "blue"));
    row->pack_start(*channel.scale, Gtk::PACK_EXPAND_WIDGET);
    channel.figure = &textLine("", "diro-label-large");
    channel.figure->set_size_request(36, -1);
    channel.figure->set_xalign(1);
    row->pack_start(*channel.figure, Gtk::PACK_SHRINK);
    // Points at the element of channels_, so that the handler can still read this row's scale and
    // shift after the loop has ended.
    const Channel* moved = &channel;
    channel.scale->signal_value_changed().connect([this, moved] {
      if (!showingChannels_) channelMoved(*moved);
    });
    // Letting go of the slider, by pointer or after a key, finishes the choice.
    auto finished = [this] {
      if (config_.onDone) config_.onDone();
    };
    // The false after the handler connects it ahead of GTK's own handling, and the handler returns
    // false so that the slider still receives the release.
    channel.scale->signal_button_release_event().connect(
        [finished](GdkEventButton*) {
          finished();
          return false;
        },
        false);
    channel.scale->signal_key_release_event().connect(
        [finished](GdkEventKey* key) {
          // Only keys that move a slider finish the choice; letting go of Tab while passing
          // through does not.
          switch (key->keyval) {
            case GDK_KEY_Left: case GDK_KEY_Right: case GDK_KEY_Up: case GDK_KEY_Down:
            case GDK_KEY_Page_Up: case GDK_KEY_Page_Down: case GDK_KEY_Home: case GDK_KEY_End:
              finished();
              break;
            default:
              break;
          }
          return false;
        },
        false);
    pack_start(*row, Gtk::PACK_SHRINK);
  }

  field_ = std::make_unique<ui::TextField>(
      query_, ui::TextFieldOptions{
                  .key = "ostrel-color-query",
                  .label = "Search colors",
                  .hint = "Name, gemstone, or #RRGGBB",
                  .textInputAction = ui::TextInputAction::search,
                  .inputFormatters = {std::make_shared<platform::LengthLimitingTextInputFormatter>(kMaxQuery)},
                  .onChanged = [this](const std::string&) { typing(); },
              });
  field_->entry().set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  pack_start(*field_, Gtk::PACK_SHRINK);

  loadingLine_.set_xalign(0);
  loadingLine_.get_style_context()->add_class("diro-body-medium");
  ui::setKey(loadingLine_, "ostrel-color-loading");
  pack_start(loadingLine_, Gtk::PACK_SHRINK);
  messageLine_.set_xalign(0);
  messageLine_.set_line_wrap(true);
  messageLine_.get_style_context()->add_class("diro-field-error");
  messageLine_.get_style_context()->add_class("error");
  ui::setKey(messageLine_, "ostrel-color-message");
  pack_start(messageLine_, Gtk::PACK_SHRINK);
  noMatches_.set_xalign(0);
  noMatches_.get_style_context()->add_class("diro-body-medium");
  ui::setKey(noMatches_, "ostrel-color-none");
  pack_start(noMatches_, Gtk::PACK_SHRINK);

  tiles_.set_row_spacing(8);
  tiles_.set_column_spacing(8);
  tiles_.set_column_homogeneous(true);
  ui::setKey(tiles_, "ostrel-color-tiles");
  pack_start(tiles_, Gtk::PACK_SHRINK);
  more_.get_style_context()->add_class("diro-text");
  ui::setKey(more_, "ostrel-color-more");
  more_.signal_clicked().connect([this] { runSearch(true); });
  pack_start(more_, Gtk::PACK_SHRINK);

  show_all_children();
  // Set after show_all_children(), so that a later show_all() from a parent cannot reveal these
  // four; from here on showState() alone decides whether they are visible.
  for (Gtk::Widget* line : std::initializer_list<Gtk::Widget*>{&loadingLine_, &messageLine_, &noMatches_, &more_}) {
    line->set_no_show_all(true);
  }
  showState();
  // The first swatch was coloured before the picker had a window, so it is decorated again with
  // the theme found there. This may run more than once; start() ignores repeats.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    swatch_->setDecoration(swatchOf(rgb_, *this, 8));
    start();
  });
}

DiroOstrelColorPicker::~DiroOstrelColorPicker() {
  // Leaving the screen: searches still running are dropped, and a choice still waiting for
  // its save is written now.
  ++searchGeneration_;
  typingTimer_.cancel();
  saveTimer_.cancel();
  anchoring_.cancel();
  if (pendingSave_) {
    const std::int64_t value = *pendingSave_;
    pendingSave_.reset();
    platform::PreferenceStore* kept = preferences_;
    // The write must outlive the picker, so it is spawned outside lifetime_, and the coroutine
    // takes all it needs as parameters instead of capturing this. If the store was never obtained,
    // it is fetched here first.
    platform::spawn(
        [](platform::PreferenceStore* kept, DiroPreferenceSource source, std::string key,
           std::int64_t value) -> platform::Task<void> {
          platform::PreferenceStore* store = kept;
          if (!store) {
            platform::Task<platform::PreferenceStore*> obtaining = obtainPreferences(source);
            store = co_await std::move(obtaining);
          }
          platform::PreferenceWrite writing = store->setInt(key, value);
          co_await writing;
        }(kept, dependencies_.preferences, key(), value),
        "Saving the last colour");
  }
  lifetime_.end();
}

// Loads once per picker, however often it is anchored again, so a second anchoring cannot put the
// stored colour back over a later choice.
void DiroOstrelColorPicker::start() {
  if (started_) return;
  started_ = true;
  lifetime_.spawn(load(), "Opening the colours");
}

// Reads the catalogue, then the preferences, and sets both members only after the last wait. If
// either read fails, catalog_ stays empty, so searches return at once while the sliders go on
// working.
platform::Task<void> DiroOstrelColorPicker::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Remembers the edit count before the first wait. If the user moves a slider during the load,
  // pick() raises the count, and the stored colour is then ignored.
  const int edit = editGeneration_;
  try {
    platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> loading =
        dependencies_.catalog ? dependencies_.catalog() : DiroOstrelColorCatalog::load();
    std::shared_ptr<DiroOstrelColorCatalog> catalog = co_await std::move(loading);
    ticket.check();  // before the picker's dependencies: it may have closed during the read
    platform::Task<platform::PreferenceStore*> obtaining = obtainPreferences(dependencies_.preferences);
    platform::PreferenceStore* preferences = co_await std::move(obtaining);
    ticket.check();
    catalog_ = std::move(catalog);
    preferences_ = preferences;
    const std::optional<std::int64_t> stored = preferences_->getInt(key());
    // -1 is the mark update() saves when the owner clears its value, so it is reported as no
    // colour while the sliders keep theirs. Other values outside 0 to 0xFFFFFF are ignored.
    if (editGeneration_ == edit && stored == -1) {
      if (config_.onChanged) config_.onChanged(std::nullopt);
    } else if (editGeneration_ == edit && stored && *stored >= 0 && *stored <= 0xFFFFFF) {
      rgb_ = static_cast<std::uint32_t>(*stored);
      showState();
      if (config_.onChanged) config_.onChanged(rgb_);
    }
  } catch (...) {
    // A stop caused by the picker closing is passed on and not shown as a message, since the
    // widgets may already be gone.
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    message_ = "Colors could not be opened. Your light controls still work.";
    loading_ = false;
    showState();
    co_return;
  }
  runSearch(false);
}

// Raising the generation here drops a running search's answer at once, not only when the next
// search starts. Typing "red" with 100 ms between letters runs one search, 250 ms after the "d".
void DiroOstrelColorPicker::typing() {
  typingTimer_.cancel();
  ++searchGeneration_;
  typingTimer_ = clock_.startTimer(kWait, [this] { runSearch(false); });
}

void DiroOstrelColorPicker::runSearch(bool more) { lifetime_.spawn(search(more), "Searching the colours"); }

// Runs one search, or with more set fetches the next page from cursor_ and appends it. An empty
// query shows the featured colours instead; that page sets no cursor here, unlike a search's. Does
// nothing until load() has set the catalogue.
platform::Task<void> DiroOstrelColorPicker::search(bool more) {
  if (!catalog_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const int generation = ++searchGeneration_;
  const std::string query = platform::diroTrimmedText(query_.text());
  loading_ = true;
  message_.reset();
  showState();
  // A shared reference of its own keeps the catalogue alive across the wait, even if the picker is
  // destroyed meanwhile.
  std::shared_ptr<DiroOstrelColorCatalog> catalog = catalog_;
  try {
    DiroOstrelColorPage page;
    if (!query.empty() || more) {
      platform::Task<DiroOstrelColorPage> searching = catalog->search(query, more ? cursor_ : std::nullopt);
      page = co_await std::move(searching);
    } else {
      platform::Task<std::vector<DiroOstrelColor>> featuring = catalog->featured();
      page.colors = co_await std::move(featuring);
    }
    // The ticket is tested first, because searchGeneration_ belongs to the picker and may be read
    // only while it lives. An overtaken search leaves results, cursor and loading flag to the
    // newer one.
    if (!ticket.holds() || generation != searchGeneration_) co_return;
    if (more) {
      results_.insert(results_.end(), page.colors.begin(), page.colors.end());
    } else {
      results_ = std::move(page.colors);
    }
    cursor_ = page.cursor;
    loading_ = false;
    showResults();
    showState();
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    // A late failure of an older search must not put its message over the newer search's results.
    if (generation != searchGeneration_) co_return;
    message_ = "Try a color name, gemstone, or six-digit hex code.";
    loading_ = false;
    showState();
  }
}

// The one path for a choice made in the picker. It marks the edit, shows the colour, tells the
// owner and schedules the save, in that order. A tile passes complete, so onDone follows at once;
// sliders report that themselves on release.
void DiroOstrelColorPicker::pick(std::uint32_t rgb, bool complete, std::optional<std::string> name) {
  ++editGeneration_;
  rgb_ = rgb & 0xFFFFFF;
  chosenName_ = std::move(name);
  showState();
  if (config_.onChanged) config_.onChanged(rgb_);
  scheduleSave(rgb_);
  if (complete && config_.onDone) config_.onDone();
}

// Replaces one byte of the colour and keeps the other two. With 0x800080 and the green slider
// (shift 8) at 64, clearing the byte leaves 0x800080 and adding 0x4000 gives 0x804080.
void DiroOstrelColorPicker::channelMoved(const Channel& channel) {
  const auto value = static_cast<std::uint32_t>(std::lround(channel.scale->get_value()));
  pick((rgb_ & ~(0xFFu << channel.shift)) | (value << channel.shift), false);
}

// Holds back the write so that dragging a slider saves its last position and not every step.
// pendingSave_ carries the value until the timer fires, which lets the destructor write it if the
// picker closes earlier.
void DiroOstrelColorPicker::scheduleSave(std::int64_t value) {
  pendingSave_ = value;
  saveTimer_.cancel();
  saveTimer_ = clock_.startTimer(kWait, [this, value] {
    // Cleared before the save starts, so that the destructor does not write the same value a
    // second time.
    pendingSave_.reset();
    lifetime_.spawn(save(value), "Saving the colour");
  });
}

// Writes the value, fetching the store first if load() has not set it. An exception and a write
// that reports false end alike: kept stays false and the user is told, while the chosen colour
// remains in use.
platform::Task<void> DiroOstrelColorPicker::save(std::int64_t value) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  bool kept = false;
  try {
    if (!preferences_) {
      platform::Task<platform::PreferenceStore*> obtaining = obtainPreferences(dependencies_.preferences);
      platform::PreferenceStore* preferences = co_await std::move(obtaining);
      ticket.check();
      preferences_ = preferences;
    }
    platform::PreferenceWrite writing = preferences_->setInt(key(), value);
    kept = co_await writing;
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
  }
  if (!kept && ticket.holds()) {
    message_ = "This color could not be saved. You can still use it now.";
    showState();
  }
}

// Takes a new configuration from the owner. A changed value is shown but neither reported back nor
// saved. Going from a value to none counts as an edit and schedules -1, while the old colour stays
// on the sliders. With no value before or after, only the title and callbacks change.
void DiroOstrelColorPicker::update(DiroOstrelColorPickerConfig config) {
  const std::optional<std::uint32_t> previous = config_.value;
  config_ = std::move(config);
  title_.set_text(config_.title);
  if (config_.value && config_.value != previous) {
    rgb_ = *config_.value & 0xFFFFFF;
    showState();
  } else if (previous && !config_.value) {
    ++editGeneration_;
    scheduleSave(-1);
  }
}

void DiroOstrelColorPicker::showState() {
  swatch_->setDecoration(swatchOf(rgb_, *this, 8));
  chosen_.set_text(chosenName_.value_or(hexCode(rgb_)));
  // set_value() emits value_changed when the number differs. Without this flag the first slider
  // set would call pick() while the others still hold old values, and showing a colour would count
  // as an edit and be saved.
  showingChannels_ = true;
  for (Channel& channel : channels_) {
    const int value = static_cast<int>((rgb_ >> channel.shift) & 0xFF);
    channel.scale->set_value(value);
    channel.figure->set_text(std::to_string(value));
  }
  showingChannels_ = false;
  loadingLine_.set_visible(loading_);
  messageLine_.set_text(message_.value_or(""));
  messageLine_.set_visible(message_.has_value());
  // An error message takes the place of the "no matches" line, so the two never show together.
  noMatches_.set_visible(!loading_ && results_.empty() && !message_);
  more_.set_visible(cursor_.has_value());
  more_.set_sensitive(!loading_);
  for (Gtk::Widget* tile : tiles_.get_children()) tile->set_sensitive(!loading_);
}

// Rebuilds the whole grid, also after a further page was appended. Tiles fill two columns row by
// row: index 5 goes to column 1, row 2.
void DiroOstrelColorPicker::showResults() {
  ui::removeAndDestroyChildren(tiles_);
  for (std::size_t i = 0; i < results_.size(); ++i) {
    tiles_.attach(buildTile(results_[i]), static_cast<int>(i % 2), static_cast<int>(i / 2));
  }
  tiles_.show_all();
}

Gtk::Widget& DiroOstrelColorPicker::buildTile(const DiroOstrelColor& color) {
  auto* tile = Gtk::make_managed<Gtk::Button>();
  tile->get_style_context()->add_class("diro-card");
  ui::setKey(*tile, "ostrel-color-" + std::to_string(color.rgb));
  tile->set_tooltip_text(color.name + " \u00b7 " + hexCode(color.rgb));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* swatch = Gtk::make_managed<ui::DecoratedBox>(swatchOf(color.rgb, *this, 6));
  swatch->set_size_request(-1, 40);
  ui::letPointersThrough(*swatch);
  content->pack_start(*swatch, Gtk::PACK_SHRINK);
  content->pack_start(textLine(color.name, "diro-body-medium", 3), Gtk::PACK_SHRINK);
  content->pack_start(textLine(hexCode(color.rgb), "diro-label-small"), Gtk::PACK_SHRINK);
  tile->add(*content);
  // The handler keeps its own copy, because results_ is replaced or grown by later searches while
  // a tile may still exist.
  const DiroOstrelColor picked = color;
  tile->signal_clicked().connect([this, picked] {
    if (!loading_) pick(picked.rgb, true, picked.name);
  });
  return *tile;
}

}  // namespace diro::paint
