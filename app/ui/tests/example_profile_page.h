#pragma once

// The example page of app/ui/README.md, built and tested as it is shown there.

#include <diro/platform/http.h>
#include <diro/ui/load_state_view.h>
#include <diro/ui/text_field.h>

namespace diro::example {

// Loads a profile, lets the user change it, and keeps what was saved.
class ProfilePage : public Gtk::Box {
 public:
  ProfilePage(platform::HttpClient& http, std::string url)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), http_(http), url_(std::move(url)) {
    form_.set_border_width(16);
    ui::setKey(save_, "profile-save");
    form_.pack_start(name_, Gtk::PACK_SHRINK);
    form_.pack_start(about_, Gtk::PACK_SHRINK);
    form_.pack_start(save_, Gtk::PACK_SHRINK);
    save_.signal_clicked().connect([this] { saved = name_.controller().text(); });
    pack_start(state_, Gtk::PACK_EXPAND_WIDGET);
    state_.load();
  }
  std::string saved;

 private:
  platform::Task<void> load(const platform::LifetimeTicket& ticket) {
    platform::HttpRequest request = platform::HttpRequest::get(url_);
    request.cancel = ticket.token();  // closing the page cancels the request
    platform::HttpResponse reply = co_await http_.send(std::move(request));
    ticket.check();                   // the page may be gone by now
    name_.controller().setText(platform::requireString(reply.json("The profile"), "name"));
  }

  platform::HttpClient& http_;
  std::string url_;
  ui::TextField name_{{.key = "profile-name", .label = "Name", .clearButton = true,
                       .textInputAction = ui::TextInputAction::next, .autofocus = true}};
  ui::MultilineTextField about_{{.key = "profile-about", .label = "About you",
                                 .hint = "A few words for your friends", .minLines = 3,
                                 .maxLines = 6}};
  Gtk::Button save_{"Save"};
  Gtk::Box form_{Gtk::ORIENTATION_VERTICAL, 12};
  ui::LoadStateView state_{form_, [this](const auto& ticket) { return load(ticket); },
                           {.key = "profile", .failureSentence = "The profile could not load."}};
};

}  // namespace diro::example
