#include <diro/ui/column_parts.h>
#include <diro/media/pages/youtube_screen.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/text_field.h>

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

namespace diro::media {
namespace {

Gtk::Label& titleLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("diro-app-bar-title");
  return *label;
}

}  // namespace

DiroYoutubeScreen::DiroYoutubeScreen(DiroYoutubeSearch search)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), search_(std::move(search)) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "youtube-screen");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = &titleLabel("YouTube")}),
             Gtk::PACK_SHRINK);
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
  body_.pack_start(area_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  showOutcome();
  show_all_children();
}

DiroYoutubeScreen::~DiroYoutubeScreen() {
  ++generation_;
  lifetime_.end();
}

void DiroYoutubeScreen::startSearch() {
  const int generation = ++generation_;
  loading_ = true;
  message_.reset();
  results_.reset();
  outcomeSoon_.ask();
  lifetime_.spawn(run(generation), "Searching YouTube");
}

platform::Task<void> DiroYoutubeScreen::run(int generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::vector<DiroYoutubeVideo>> found;
  std::string failure;
  try {
    platform::Task<std::vector<DiroYoutubeVideo>> searching = search_.search(query_.text());
    found = co_await std::move(searching);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const DiroYoutubeSearchFailure& error) {
    failure = error.what();
  } catch (const std::exception&) {
    failure = "YouTube search could not be completed.";
  }
  ticket.check();
  // A newer search has taken over: its outcome is the one shown.
  if (generation != generation_) co_return;
  loading_ = false;
  if (found) {
    if (found->empty()) message_ = "No videos found.";
    results_ = std::move(found);
  } else {
    message_ = failure;
  }
  outcomeSoon_.ask();
}

void DiroYoutubeScreen::showOutcome() {
  outcomeSoon_.cancel();
  for (Gtk::Widget* child : area_.get_children()) {
    area_.remove(*child);
    delete child;
  }
  if (loading_) {
    auto* loader = new dashboard::DiroAlephLoader({.size = 88, .color = 0xFFD8B560, .label = "Loading"});
    ui::setKey(*loader, "youtube-loading");
    loader->set_halign(Gtk::ALIGN_CENTER);
    area_.pack_start(*loader, Gtk::PACK_EXPAND_WIDGET);
  } else if (results_ && !results_->empty()) {
    auto* scroller = new Gtk::ScrolledWindow();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    for (const DiroYoutubeVideo& video : *results_) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      ui::setKey(*row, "youtube-video-" + video.id);
      row->set_border_width(8);
      row->pack_start(ui::wrappingLabel(video.title, "diro-title-medium"), Gtk::PACK_SHRINK);
      row->pack_start(ui::wrappingLabel(video.channel, "diro-body-medium"), Gtk::PACK_SHRINK);
      rows->pack_start(*row, Gtk::PACK_SHRINK);
      rows->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    }
    scroller->add(*rows);
    area_.pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto* sentence = new Gtk::Label(message_.value_or("Enter a search to find YouTube videos."));
    ui::setKey(*sentence, "youtube-message");
    sentence->set_line_wrap(true);
    sentence->set_justify(Gtk::JUSTIFY_CENTER);
    area_.pack_start(*sentence, Gtk::PACK_SHRINK);
    if (message_ && message_->rfind("Enter a YouTube search", 0) != 0) {
      auto* retry = new Gtk::Button("Retry");
      ui::setKey(*retry, "youtube-retry");
      retry->get_style_context()->add_class("diro-text");
      retry->set_halign(Gtk::ALIGN_CENTER);
      retry->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry, [this] { startSearch(); }));
      area_.pack_start(*retry, Gtk::PACK_SHRINK);
    }
  }
  area_.show_all();
}

}  // namespace diro::media
