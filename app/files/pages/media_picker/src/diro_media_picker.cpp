/*
 * Builds the picker page and keeps one listing area in step with the folder or search asked for
 * last. Folder taps, the parent and home buttons go through open(), while the search field, its
 * button and Retry go through submit(); both end in list(), which numbers the request and spawns
 * follow(). follow() awaits the result, drops it when a newer request has been made, and otherwise
 * stores it in state_, truncated_ and entries_ for showListing() to draw. choose() ends the page
 * by popping its route with the path.
 */
#include <diro/files/pages/media_picker_screen.h>

#include <diro/files/pages/files_page_parts.h>

#include <diro/dashboard/app_bar.h>
#include <diro/files/local_file_intelligence.h>
#include <diro/files/pages/file_kind.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <filesystem>

namespace diro::files {

using pages::makeLabel;

namespace {

// What the picker offers of a folder: its folders and its playable regular files.
DiroDirectoryListing playable(DiroDirectoryListing listing) {
  std::vector<DiroDirectoryEntry> kept;
  for (DiroDirectoryEntry& entry : listing.entries) {
    // Links and other kinds fall out here even when their name looks playable. Search results
    // arrive marked as files and already filtered, so they pass unchanged.
    if (entry.kind == DiroEntryKind::directory ||
        (entry.kind == DiroEntryKind::file && isDiroPlayableMedia(entry.path))) {
      kept.push_back(std::move(entry));
    }
  }
  // Replaces the entries alone: `truncated` still speaks of the listing as it was read, before
  // filtering.
  listing.entries = std::move(kept);
  return listing;
}

// The folder above `path`: "/a/b" gives "/a". For "/a/b/" parent_path() would answer "/a/b", the
// same folder, so the last slash is cut first and the result is "/a" again. "/" stays "/", and a
// bare name such as "music", which has no parent part, also gives "/".
std::string parentOf(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (path.size() > 1 && path.back() == '/') parent = std::filesystem::path(path.substr(0, path.size() - 1)).parent_path();
  return parent.empty() ? "/" : parent.string();
}

}  // namespace

DiroMediaPickerScreen::DiroMediaPickerScreen(std::string homeFolder, std::string includedSong, std::string startFolder,
                                             DiroDirectoryLoader directoryLoader)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      home_(std::move(homeFolder)),
      includedSong_(std::move(includedSong)),
      path_(std::move(startFolder)),
      loader_(std::move(directoryLoader)),
      entries_(std::make_unique<ui::VectorListModel<DiroDirectoryEntry>>(
          [](const DiroDirectoryEntry& entry) { return "media-entry-" + entry.path; })) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "media-picker");
  pack_start(pages::titledAppBar("Audio and video", "media-picker-title"), Gtk::PACK_SHRINK);

  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  body->set_margin_start(16);
  body->set_margin_end(16);
  body->set_margin_top(8);

  auto* song = Gtk::make_managed<Gtk::Button>();
  song->get_style_context()->add_class("diro-list-tile");
  song->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*song, "media-default-song");
  auto* songRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* note = Gtk::make_managed<Gtk::Image>();
  note->set_from_icon_name("audio-x-generic-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  note->set_pixel_size(28);
  songRow->pack_start(*note, Gtk::PACK_SHRINK);
  auto* songText = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  songText->pack_start(makeLabel("Included song", {.styleClass = "diro-title-medium"}), Gtk::PACK_SHRINK);
  songText->pack_start(makeLabel("Included on this device \u2022 works offline", {.styleClass = "diro-body-medium"}),
                       Gtk::PACK_SHRINK);
  songRow->pack_start(*songText, Gtk::PACK_EXPAND_WIDGET);
  song->add(*songRow);
  // The path goes out as the page received it; whether the file exists is not looked at here.
  song->signal_clicked().connect([this] { choose(includedSong_); });
  body->pack_start(*song, Gtk::PACK_SHRINK);

  auto* searchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  search_ = Gtk::make_managed<ui::TextField>(ui::TextFieldOptions{
      .key = "media-search",
      .label = "Search audio and video",
      .textInputAction = ui::TextInputAction::search,
      .onSubmitted = [this](const std::string& text) { submit(text); }});
  searchRow->pack_start(*search_, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& find = dashboard::diroIconButton("system-search-symbolic", "Search this folder", "media-search-button");
  find.set_valign(Gtk::ALIGN_CENTER);
  find.signal_clicked().connect(
      sound::DiroOsSoundControls::press(find, [this] { submit(search_->controller().text()); }));
  searchRow->pack_start(find, Gtk::PACK_SHRINK);
  body->pack_start(*searchRow, Gtk::PACK_SHRINK);

  auto* pathRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  parent_ = &dashboard::diroIconButton("go-up-symbolic", "Parent folder", "media-parent");
  // path_ is read at the tap, so the button leads up from the folder open then, not from the start
  // folder.
  parent_->signal_clicked().connect(sound::DiroOsSoundControls::press(*parent_, [this] { open(parentOf(path_)); }));
  pathRow->pack_start(*parent_, Gtk::PACK_SHRINK);
  pathLabel_ = &makeLabel(path_, {.styleClass = "diro-body-medium", .maxLines = 2});
  pathLabel_->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*pathLabel_, "media-path");
  pathRow->pack_start(*pathLabel_, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& homeButton = dashboard::diroIconButton("go-home-symbolic", "Home folder", "media-home");
  homeButton.signal_clicked().connect(sound::DiroOsSoundControls::press(homeButton, [this] { open(home_); }));
  pathRow->pack_start(homeButton, Gtk::PACK_SHRINK);
  body->pack_start(*pathRow, Gtk::PACK_SHRINK);
  pack_start(*body, Gtk::PACK_SHRINK);

  listing_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  listing_->set_vexpand(true);
  pack_start(*listing_, Gtk::PACK_EXPAND_WIDGET);
  // Only until the first listing arrives; later ones replace what is shown when they end.
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->start();
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  spinner->set_size_request(32, 32);
  ui::setKey(*spinner, "media-loading");
  listing_->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Comes last because open() writes to the search field, the path label and the parent button,
  // which must all exist by then.
  open(path_);
}

// Ends the lifetime before the members are destroyed, so a listing still under way does not go on
// to touch them.
DiroMediaPickerScreen::~DiroMediaPickerScreen() { lifetime_.end(); }

// Moves to a folder at once: path and label change here, while the previous rows stay until the
// new listing ends. If it fails, path_ keeps the new folder, so Retry reads that one and the
// parent button leads up from it. The search text is cleared first, or Retry would repeat an old
// search instead of the folder.
void DiroMediaPickerScreen::open(std::string path) {
  search_->controller().setText("");
  path_ = std::move(path);
  pathLabel_->set_text(path_);
  parent_->set_sensitive(path_ != "/");
  list(loader_(path_));
}

// Text of spaces alone, such as "  ", lists the folder again. Trimming serves this test only: "
// song " is handed to search() with its spaces.
void DiroMediaPickerScreen::submit(const std::string& text) {
  list(platform::diroTrimmedText(text).empty() ? loader_(path_) : search(text));
}

// Takes the query by value, so the coroutine owns the text while it is suspended; the field may
// change or be cleared meanwhile.
platform::Task<DiroDirectoryListing> DiroMediaPickerScreen::search(std::string query) {
  platform::Task<std::vector<DiroFileSearchResult>> searching = DiroLocalFileIntelligence().search(path_, query);
  std::vector<DiroFileSearchResult> results = co_await std::move(searching);
  DiroDirectoryListing listing;
  // The limit counts every result, before the files that cannot play are left out.
  listing.truncated = results.size() == DiroLocalFileIntelligence::maxResults;
  for (const DiroFileSearchResult& result : results) {
    // Unlike browsing, a search offers no folders, even where their names match.
    if (!result.isDirectory && isDiroPlayableMedia(result.path)) {
      listing.entries.push_back({result.path, DiroEntryKind::file});
    }
  }
  co_return listing;
}

void DiroMediaPickerScreen::list(platform::Task<DiroDirectoryListing> listing) {
  // Raising the number is what retires earlier requests: they are not cancelled, but find a
  // different generation_ when they end.
  lifetime_.spawn(follow(std::move(listing), ++generation_), "Listing media");
}

platform::Task<void> DiroMediaPickerScreen::follow(platform::Task<DiroDirectoryListing> listing, int generation) {
  // Taken before the wait and checked right after it, so nothing below touches the members of a
  // page that has gone.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The listing already exists as a task, so the starter just hands it over. Capturing it by
  // reference holds because the parameter lives in this coroutine's frame across the wait. A
  // failure comes back as an empty optional instead of an exception.
  auto settling = pages::valueOrNothing<DiroDirectoryListing>([&listing] { return std::move(listing); });
  std::optional<DiroDirectoryListing> listed = co_await std::move(settling);
  ticket.check();
  // With folder A as request 1 and B as request 2, A ending last finds 1 against 2 and is dropped,
  // whether it succeeded or failed. Otherwise A's rows would stand under B's path.
  if (generation != generation_) co_return;
  if (listed) {
    DiroDirectoryListing shown = playable(std::move(*listed));
    truncated_ = shown.truncated;
    entries_->assign(std::move(shown.entries));
    state_ = State::done;
  } else {
    // The old entries and truncated_ stay as they were; showListing() looks at state_ first and
    // does not draw them.
    state_ = State::failed;
  }
  showListing();
}

// Rebuilds the whole area from the stored state. The first call also removes the loading spinner,
// and since the widgets are new each time, show_all() is needed at the end.
void DiroMediaPickerScreen::showListing() {
  pages::clearBox(*listing_);
  if (state_ == State::failed) {
    auto* retry = Gtk::make_managed<Gtk::Button>("Folder unavailable. Retry");
    retry->get_style_context()->add_class("diro-text");
    retry->set_halign(Gtk::ALIGN_CENTER);
    retry->set_valign(Gtk::ALIGN_CENTER);
    retry->set_vexpand(true);
    ui::setKey(*retry, "media-retry");
    retry->signal_clicked().connect(
        sound::DiroOsSoundControls::press(*retry, [this] { submit(search_->controller().text()); }));
    listing_->pack_start(*retry, Gtk::PACK_EXPAND_WIDGET);
  } else {
    if (truncated_) {
      Gtk::Label& limited = makeLabel("Showing a limited set of results. Try a more specific search.",
                                      {.styleClass = "diro-body-medium"});
      limited.set_margin_start(16);
      limited.set_margin_end(16);
      ui::setKey(limited, "media-limited");
      listing_->pack_start(limited, Gtk::PACK_SHRINK);
    }
    // Counts what is left after filtering, so a folder holding nothing but documents ends here.
    // The notice above can appear as well, when a limited listing had nothing playable among its
    // results.
    if (entries_->count() == 0) {
      listing_->pack_start(pages::centredSentence("No audio or video found. Browse another folder.", "media-empty"),
                           Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* list = Gtk::make_managed<ui::ListView>(
          *entries_, [this](int index) { return buildEntry(entries_->at(index)); },
          ui::ListViewOptions{.padding = {8, 4, 8, 16}, .estimatedRowHeight = 60, .dropFocusOnDrag = true});
      ui::setKey(*list, "media-list");
      list->set_vexpand(true);
      listing_->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
    }
  }
  listing_->show_all();
}

std::unique_ptr<Gtk::Widget> DiroMediaPickerScreen::buildEntry(const DiroDirectoryEntry& entry) {
  const bool folder = entry.kind == DiroEntryKind::directory;
  pages::ListTile tile = pages::listTile(folder ? "folder-symbolic" : "media-playback-start-symbolic", 24, 60);
  Gtk::Label& name = makeLabel(diroFileName(entry.path), {.styleClass = "diro-body-large", .maxLines = 2});
  name.set_valign(Gtk::ALIGN_CENTER);
  tile.row->pack_start(name, Gtk::PACK_EXPAND_WIDGET);
  // The handler keeps its own copy, because `entry` belongs to a listing that the next assign()
  // replaces.
  const DiroDirectoryEntry tapped = entry;
  tile.button->signal_clicked().connect([this, tapped] {
    if (tapped.kind == DiroEntryKind::directory) {
      open(tapped.path);
    } else {
      choose(tapped.path);
    }
  });
  tile.button->show_all();
  return std::move(tile.button);
}

// Completes the route with the path as a std::string inside std::any, the type the page that
// pushed the picker asks for. Outside a navigator the tap does nothing.
void DiroMediaPickerScreen::choose(const std::string& path) {
  if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) navigator->pop(std::any(path));
}

}  // namespace diro::files
