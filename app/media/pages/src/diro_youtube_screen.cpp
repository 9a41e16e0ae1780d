/*
 * Lets the user search YouTube and open a result on a player page. The field and the Search and
 * Retry buttons call startSearch(), which shows the loader and spawns run(); that awaits the
 * search and stores either results or a message. showOutcome() then picks one of three stack pages
 * from loading_ and hasResults_, and fills in the message. Each search takes a new generation_, so
 * an older one that finishes late changes nothing.
 */
#include <diro/media/pages/youtube_screen.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/media/pages/youtube_player_screen.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/theme_host.h>

#include <atkmm/object.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::media {
namespace {

constexpr const char* kPrompt = "Enter a search to find YouTube videos.";
// Compared with the start of a failure's text to recognise input the user must change. It has to
// agree with the wording of such failures, or Retry would be offered for them.
constexpr const char* kInvalidPrefix = "Enter a YouTube search";

}  // namespace

DiroYoutubeScreen::DiroYoutubeScreen(DiroYoutubeSearch search)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), search_(std::move(search)) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "youtube-screen");
  auto* title = Gtk::make_managed<Gtk::Label>("YouTube");
  title->get_style_context()->add_class("diro-app-bar-title");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title}), Gtk::PACK_SHRINK);
  body_.set_border_width(16);
  auto* field = Gtk::make_managed<ui::TextField>(
      query_, ui::TextFieldOptions{.key = "youtube-search-field", .label = "Search YouTube",
                                   .textInputAction = ui::TextInputAction::search,
                                   .onSubmitted = [this](const std::string&) { startSearch(); },
                                   .unfocusOnTapOutside = true});
  body_.pack_start(*field, Gtk::PACK_SHRINK);
  auto* button = Gtk::make_managed<Gtk::Button>("Search");
  ui::setKey(*button, "youtube-search");
  button->get_style_context()->add_class("diro-filled");
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [this] { startSearch(); }));
  body_.pack_start(*button, Gtk::PACK_SHRINK);

  loader_ = Gtk::make_managed<dashboard::DiroAlephLoader>(
      dashboard::DiroAlephLoader::Options{.size = 88, .color = 0xFFD8B560, .label = "Loading"});
  ui::setKey(*loader_, "youtube-loading");
  loader_->set_halign(Gtk::ALIGN_CENTER);
  loader_->set_valign(Gtk::ALIGN_CENTER);
  area_.add(*loader_, "loading");

  // The list asks for rows by index and buildRow() looks them up in results_, so new results are
  // shown by assigning to that model.
  list_ = Gtk::make_managed<ui::ListView>(results_, [this](int index) { return buildRow(index); },
                                          ui::ListViewOptions{.separators = true, .dropFocusOnDrag = true});
  ui::setKey(*list_, "youtube-results");
  area_.add(*list_, "results");

  messageBox_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  messageLabel_ = Gtk::make_managed<Gtk::Label>(kPrompt);
  ui::setKey(*messageLabel_, "youtube-message");
  messageLabel_->set_line_wrap(true);
  messageLabel_->set_justify(Gtk::JUSTIFY_CENTER);
  // A live region: assistive technology reads every change of the sentence out.
  if (auto accessible = messageLabel_->get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
  messageBox_->pack_start(*messageLabel_, Gtk::PACK_SHRINK);
  retry_ = Gtk::make_managed<Gtk::Button>("Retry");
  ui::setKey(*retry_, "youtube-retry");
  retry_->get_style_context()->add_class("diro-text");
  retry_->set_halign(Gtk::ALIGN_CENTER);
  // Keeps show_all_children() below from revealing the button; showOutcome() alone decides when it
  // is seen.
  retry_->set_no_show_all(true);
  retry_->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry_, [this] { startSearch(); }));
  messageBox_->pack_start(*retry_, Gtk::PACK_SHRINK);
  messageBox_->set_valign(Gtk::ALIGN_START);
  area_.add(*messageBox_, "message");
  // Only the page shown takes room; nothing moves when it changes.
  area_.set_homogeneous(false);
  area_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  body_.pack_start(area_, Gtk::PACK_EXPAND_WIDGET);

  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Comes after show_all_children(), because a Gtk::Stack only switches to a child that is itself
  // visible.
  showOutcome();
}

DiroYoutubeScreen::~DiroYoutubeScreen() {
  // Makes any search still under way outdated before its lifetime is ended.
  ++generation_;
  lifetime_.end();
}

// Clears the last outcome before the new search begins, so neither old rows nor an old message can
// appear under it. A second call while one is running is allowed: it raises generation_ from, say,
// 3 to 4, and the run holding 3 leaves without a trace.
void DiroYoutubeScreen::startSearch() {
  const int generation = ++generation_;
  loading_ = true;
  message_.reset();
  hasResults_ = false;
  results_.assign({});
  showOutcome();
  lifetime_.spawn(run(generation), "Searching YouTube");
}

platform::Task<void> DiroYoutubeScreen::run(int generation) {
  // Taken before the first wait, so that it stands for the lifetime the search began in.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::vector<DiroYoutubeVideo>> found;
  std::string failure;
  try {
    platform::Task<std::vector<DiroYoutubeVideo>> searching = search_.search(query_.text());
    found = co_await std::move(searching);
  } catch (const platform::GuardLost&) {
    // Passed on ahead of the handlers below, so that a lost guard is never turned into a message
    // on the page.
    throw;
  } catch (const DiroYoutubeSearchFailure& error) {
    // This failure's own text goes to the user as it is; other exceptions get one general sentence
    // instead.
    failure = error.what();
  } catch (const std::exception&) {
    failure = "YouTube search could not be completed.";
  }
  // Has to precede any further use of members, since the screen may have ended its lifetime_
  // during the wait.
  ticket.check();
  // A newer search has taken over: its outcome is the one shown.
  if (generation != generation_) co_return;
  loading_ = false;
  if (found) {
    // An empty result is a success without rows: hasResults_ stays false, so the message page
    // appears, with Retry.
    if (found->empty()) message_ = "No videos found.";
    hasResults_ = !found->empty();
    results_.assign(std::move(*found));
  } else {
    message_ = failure;
  }
  showOutcome();
}

// Loading takes precedence over results, and results over the message. With no message set, as
// before the first search, the label carries the prompt and Retry is hidden.
void DiroYoutubeScreen::showOutcome() {
  if (loading_) {
    area_.set_visible_child("loading");
  } else if (hasResults_) {
    area_.set_visible_child("results");
  } else {
    area_.set_visible_child("message");
  }
  messageLabel_->set_text(message_.value_or(kPrompt));
  // Input the user must change is not worth a retry.
  retry_->set_visible(!loading_ && !hasResults_ && message_ && message_->rfind(kInvalidPrefix, 0) != 0);
}

std::unique_ptr<Gtk::Widget> DiroYoutubeScreen::buildRow(int index) {
  const DiroYoutubeVideo video = results_.at(index);
  auto row = std::make_unique<Gtk::Button>();
  row->get_style_context()->add_class("diro-text");
  row->set_relief(Gtk::RELIEF_NONE);
  // A finger on a row leaves the keyboard with the field: only a drag of the list takes it.
  row->set_focus_on_click(false);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  content->set_border_width(8);
  const ui::Argb primary = ui::Theme::of(*this).colorScheme.primary;
  // A primary colour with alpha 0 would make the icon invisible, so a fixed opaque colour replaces
  // it.
  auto* icon = Gtk::make_managed<ui::TintedIcon>("media-playback-start-symbolic", 28, (primary >> 24) ? primary : 0xFF3949AB);
  icon->set_valign(Gtk::ALIGN_START);
  content->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(ui::wrappingLabel(video.title, "diro-title-medium"), Gtk::PACK_SHRINK);
  texts->pack_start(ui::wrappingLabel(video.channel, "diro-body-medium"), Gtk::PACK_SHRINK);
  content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->add(*content);
  // The handler keeps its own copy of the video, so replacing the results later cannot change what
  // this row opens.
  row->signal_clicked().connect([this, video] { open(video); });
  row->show_all();
  return row;
}

// The new page gets its own video and a fixed app bar title. What push() returns is dropped, as
// nothing here waits for the page to close.
void DiroYoutubeScreen::open(const DiroYoutubeVideo& video) {
  (void)ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(
      std::make_unique<DiroYoutubePlayerScreen>(video, "YouTube"), ui::RouteSettings{"youtube-player"}));
}

}  // namespace diro::media
