/*
 * Lays out one header row, once, in the constructor: a back button, a coloured dot, a column with
 * the title and the presence line, then controls picked by the persona id. An id that has a
 * description gets a single information button, which opens a dialog through showInformation;
 * other ids get the community and start buttons, and "device" a settings button after them. The
 * back, community, start and settings callbacks pass through the sound controls' press helper
 * before they are connected. Nothing here updates the row later, so a new title or callback needs
 * a new header.
 */
#include <diro/shell/chat_header.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/painting.h>

#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <map>

namespace diro::shell {

namespace {

constexpr ui::Argb kOnlineGreen = 0xFF34C759;

// Built on the first call and shared by later ones. The constructor looks ids up here, so an entry
// added under a new id gets its information button with no other change, unless the id is "bible"
// or "chef", which are tested before this table.
const std::map<std::string, DiroTeamMember>& teamMembers() {
  static const std::map<std::string, DiroTeamMember> members = {
      {"guide",
       {"Deduz", "Guide",
        "Deduz became known in the Temple Team as the Guide. He walked beside whoever came to the temple "
        "with a question too large to carry alone, and he never hurried them toward an answer.\n\n"
        "He listens for the next faithful step rather than the whole road, helps you name what matters, "
        "and keeps you company while you choose."}},
      {"counselor",
       {"Rediz", "Counselor",
        "Rediz became known in the Temple Team as the quiet counselor who listened before he spoke. People "
        "brought him what they could not say elsewhere, and he made room for it.\n\n"
        "He asks gentle questions, reflects back what he hears, and helps you find words for what weighs on "
        "you, so that rest and clarity can follow."}},
      {"zovadozuz",
       {"Zovadozuz", "Temple Healer",
        "Zovadozuz was the quiet kid no one expected. She learned the old remedies of the temple garden by "
        "watching, and she grew into the healer others send for.\n\n"
        "She speaks about rest, breath, food and care for the body with patience, and she always points you "
        "to real help when you need more than a conversation."}},
  };
  return members;
}

// A small filled circle.
class Dot : public Gtk::DrawingArea {
 public:
  Dot(int size, ui::Argb colour) : colour_(colour) { set_size_request(size, size); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The radius comes from the shorter side, because the box may allot more than the requested
    // size. An allocation of 14 by 40 gives radius 7 around the point (7, 20), still a circle.
    const double r = std::min(get_allocated_width(), get_allocated_height()) / 2.0;
    ui::setSource(cr, colour_);
    cr->arc(get_allocated_width() / 2.0, get_allocated_height() / 2.0, r, 0, 2 * G_PI);
    cr->fill();
    return true;
  }

 private:
  ui::Argb colour_;
};

}  // namespace

// Returns a copy of the entry, or nullopt for an id outside the table. The constructor uses that
// empty answer to go on to its next case.
std::optional<DiroTeamMember> diroTeamMemberOf(const std::string& personaId) {
  auto found = teamMembers().find(personaId);
  if (found == teamMembers().end()) return std::nullopt;
  return found->second;
}

DiroChatHeader::DiroChatHeader(Options options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 10), options_(std::move(options)) {
  // The parameter has been moved from by now, so everything below reads options_. This reference
  // points into options_ and stays valid as long as the header does.
  const std::string& id = options_.personaId;
  ui::setKey(*this, "chat-header-" + id + "-craft");
  set_size_request(-1, kMinHeight);
  set_margin_start(8);
  set_margin_end(8);

  auto& back = dashboard::diroIconButton("go-previous-symbolic", "Back to Temple", "back-from-" + id);
  // An empty action leaves the button in place but insensitive, so the row keeps its layout
  // whether or not there is somewhere to go back to.
  if (auto action = sound::DiroOsSoundControls::press(*this, options_.onBack)) {
    back.signal_clicked().connect(action);
  } else {
    back.set_sensitive(false);
  }
  auto* mark = Gtk::make_managed<Dot>(14, options_.color);
  ui::setKey(*mark, "chat-identity-" + id + "-craft");
  mark->set_valign(Gtk::ALIGN_CENTER);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->set_valign(Gtk::ALIGN_CENTER);
  // The column takes the width left over, which pushes the controls packed after it to the far end
  // of the row.
  column->set_hexpand(true);
  auto* title = Gtk::make_managed<Gtk::Label>(options_.title);
  ui::setKey(*title, "chat-title-" + id);
  // GTK applies the line limit only when wrapping and ellipsizing are both on. A long title
  // therefore fills two lines and ends in an ellipsis instead of making the header ever taller.
  title->set_line_wrap(true);
  title->set_lines(2);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_xalign(0);
  title->get_style_context()->add_class("diro-title-medium");
  column->pack_start(*title, Gtk::PACK_SHRINK);
  auto* online = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* dot = Gtk::make_managed<Dot>(8, kOnlineGreen);
  ui::setKey(*dot, "chat-online-craft");
  dot->set_valign(Gtk::ALIGN_CENTER);
  online->pack_start(*dot, Gtk::PACK_SHRINK);
  auto* status = Gtk::make_managed<Gtk::Label>("Device online");
  status->get_style_context()->add_class("diro-label-small");
  online->pack_start(*status, Gtk::PACK_SHRINK);
  column->pack_start(*online, Gtk::PACK_SHRINK);

  // Packing order is screen order: these three come first, and the controls chosen below follow
  // them.
  pack_start(back, Gtk::PACK_SHRINK);
  pack_start(*mark, Gtk::PACK_SHRINK);
  pack_start(*column, Gtk::PACK_EXPAND_WIDGET);

  // The heading and text are copied into the click handler, since the strings they come from are
  // gone when the constructor returns. The key is a bare pointer and is read during this call
  // alone.
  auto information = [this](const char* key, const std::string& tooltip, std::string heading, std::string text,
                            bool care) {
    auto& info = dashboard::diroIconButton("dialog-information-symbolic", tooltip, key);
    info.signal_clicked().connect([this, heading, text, care] { showInformation(heading, text, care); });
    pack_start(info, Gtk::PACK_SHRINK);
  };
  if (id == "bible") {
    information("bible-chat-information", "About Vovev Arir", "Chat with Scripture",
                "Vovev Arir is designed to answer with verbatim Scripture. Step into the biblical text through "
                "conversation, ask questions, and gain knowledge and insight from Scripture.",
                false);
  } else if (id == "chef") {
    information("chef-information", "About Zidire Dare", "Zidire Dare",
                "Tell Zidire Dare what you would like to make. Your temple cooking assistant helps you prepare "
                "simple or elaborate meals, with ingredients and clear cooking steps presented as easy-to-read "
                "recipe notes.",
                false);
  } else if (std::optional<DiroTeamMember> member = diroTeamMemberOf(id)) {
    // The key is kept in a named string because the lambda takes a pointer to its characters. For
    // "guide" it is "team-information-guide", with the tooltip "About Deduz" and the heading
    // "Deduz — Guide".
    const std::string key = "team-information-" + id;
    information(key.c_str(), "About " + member->name, member->name + " \u2014 " + member->role, member->biography,
                id == "zovadozuz" || id == "counselor");
  } else if (id == "zazev") {
    information("zazev-information", "About Zazev", "Zazev",
                "Zazev is your royal temple assistant. She helps you reach the royalest decisions and choose the "
                "royalest products for your temple.",
                false);
  } else {
    // Packs the button in both cases, so a missing callback shows as an insensitive button and not
    // as a gap. The order of the calls below is the order on screen.
    auto wire = [this](Gtk::Button& button, std::function<void()> callback) {
      if (auto action = sound::DiroOsSoundControls::press(*this, std::move(callback))) {
        button.signal_clicked().connect(action);
      } else {
        button.set_sensitive(false);
      }
      pack_start(button, Gtk::PACK_SHRINK);
    };
    wire(dashboard::diroIconButton("network-workgroup-symbolic", "Open community", "open-kaelo-online-" + id),
         options_.onOpenCommunity);
    wire(dashboard::diroIconButton("list-add-symbolic", "Start conversation", "prepare-conversation-" + id),
         options_.onStart);
    if (id == "device") {
      wire(dashboard::diroIconButton("emblem-system-symbolic", "Settings and diagnostics", "open-settings-" + id),
           options_.onSettings);
    }
  }
  show_all();
}

// The dialog has one action, which closes it, so there is no answer to wait for and the result is
// discarded. The text scrolls, as a biography can be taller than the window.
void DiroChatHeader::showInformation(const std::string& title, const std::string& text, bool careNotice) {
  ui::AlertDialog alert{.title = title, .message = text, .actions = {{.label = "Close", .key = "chat-information-close"}},
                        .scrollable = true};
  if (careNotice) {
    // Held by a unique_ptr because the alert takes over the label; after the move below, this
    // function must not touch it.
    auto notice = std::make_unique<Gtk::Label>(kCareNotice);
    notice->set_line_wrap(true);
    notice->set_xalign(0);
    notice->set_margin_top(12);
    notice->get_style_context()->add_class("diro-body-small");
    alert.content = std::move(notice);
  }
  (void)ui::showAlertDialog(*this, std::move(alert));
}

}  // namespace diro::shell
