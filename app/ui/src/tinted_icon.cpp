#include <diro/ui/tinted_icon.h>

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <map>
#include <string_view>
#include <vector>

namespace diro::ui {

namespace {

// The freedesktop icon that stands in for a Material glyph the theme does not have by name.
const std::map<std::string_view, std::string_view>& standIns() {
  static const std::map<std::string_view, std::string_view> icons = {
      {"account_circle", "avatar-default-symbolic"},   {"apps", "view-app-grid-symbolic"},
      {"auto_stories", "accessories-dictionary-symbolic"}, {"bubble_chart", "emblem-shared-symbolic"},
      {"calculate", "accessories-calculator-symbolic"}, {"calendar_month", "x-office-calendar-symbolic"},
      {"camera_alt", "camera-photo-symbolic"},         {"chat_bubble_outline", "chat-message-new-symbolic"},
      {"church", "user-home-symbolic"},                {"edit_note", "document-edit-symbolic"},
      {"explore", "find-location-symbolic"},           {"favorite_border", "emblem-favorite-symbolic"},
      {"fitness_center", "emoji-activities-symbolic"}, {"flashlight_on", "media-flash-symbolic"},
      {"folder", "folder-symbolic"},                   {"graphic_eq", "audio-x-generic-symbolic"},
      {"insights", "power-profile-performance-symbolic"}, {"inventory_2", "package-x-generic-symbolic"},
      {"language", "web-browser-symbolic"},            {"local_fire_department", "starred-symbolic"},
      {"mail_outline", "mail-unread-symbolic"},        {"menu_book", "accessories-dictionary-symbolic"},
      {"mic_none", "audio-input-microphone-symbolic"}, {"move_to_inbox", "mail-send-receive-symbolic"},
      {"navigation", "mark-location-symbolic"},        {"newspaper", "x-office-document-symbolic"},
      {"nightlight_round", "night-light-symbolic"},    {"palette", "applications-graphics-symbolic"},
      {"people_outline", "system-users-symbolic"},     {"play_circle_outline", "media-playback-start-symbolic"},
      {"public", "network-workgroup-symbolic"},        {"radio", "audio-speakers-symbolic"},
      {"school", "help-contents-symbolic"},            {"science", "applications-science-symbolic"},
      {"self_improvement", "weather-clear-night-symbolic"}, {"settings_suggest", "preferences-system-symbolic"},
      {"shopping_bag", "system-software-install-symbolic"}, {"sports_esports", "applications-games-symbolic"},
      {"storefront", "system-software-install-symbolic"}, {"terminal", "utilities-terminal-symbolic"},
      {"video_collection", "folder-videos-symbolic"},  {"videocam", "camera-video-symbolic"},
      {"work_outline", "x-office-address-book-symbolic"}, {"workspace_premium", "starred-symbolic"},
  };
  return icons;
}


int holds = 0;
// The icons made while held, in the order they were made; one that goes leaves the list.
std::vector<TintedIcon*>& heldIcons() {
  static std::vector<TintedIcon*> icons;
  return icons;
}

}  // namespace

TintedIconHold::TintedIconHold() { ++holds; }

TintedIconHold::~TintedIconHold() {
  if (--holds > 0) return;
  std::vector<TintedIcon*> icons = std::move(heldIcons());
  heldIcons().clear();
  for (TintedIcon* icon : icons) {
    icon->held_ = false;
    icon->load();
  }
}

bool TintedIconHold::active() { return holds > 0; }

std::string iconNameOf(const DiroMaterialIcon& icon) {
  auto theme = Gtk::IconTheme::get_default();
  if (icon.glyph.empty()) return "applications-system-symbolic";
  for (const std::string& name : {icon.glyph + "-symbolic", icon.glyph}) {
    if (theme->has_icon(name)) return name;
  }
  if (auto found = standIns().find(icon.glyph); found != standIns().end() && theme->has_icon(std::string(found->second))) {
    return std::string(found->second);
  }
  return "applications-system-symbolic";
}

TintedIcon::TintedIcon(std::string name, int pixelSize, Argb colour)
    : name_(std::move(name)), pixelSize_(pixelSize), colour_(colour) {
  set_size_request(pixelSize_, pixelSize_);
  if (TintedIconHold::active()) {
    held_ = true;
    heldIcons().push_back(this);
    return;
  }
  load();
}

TintedIcon::~TintedIcon() {
  if (held_) std::erase(heldIcons(), this);
}

void TintedIcon::setColour(Argb colour) {
  if (colour == colour_) return;
  colour_ = colour;
  if (!held_) load();
}

bool TintedIcon::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Glib::RefPtr<Gdk::Pixbuf> pixbuf = get_pixbuf();
  if (!pixbuf) return true;
  Gdk::Cairo::set_source_pixbuf(cr, pixbuf, (get_allocated_width() - pixbuf->get_width()) / 2,
                                (get_allocated_height() - pixbuf->get_height()) / 2);
  cr->paint();
  return true;
}

void TintedIcon::load() {
  Glib::RefPtr<Gtk::IconTheme> theme = Gtk::IconTheme::get_default();
  Gtk::IconInfo info = theme->lookup_icon(name_, pixelSize_, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info) info = theme->lookup_icon("image-missing", pixelSize_, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info) {
    clear();
    return;
  }
  Gdk::RGBA ink;
  ink.set_rgba(redOf(colour_) / 255.0, greenOf(colour_) / 255.0, blueOf(colour_) / 255.0, alphaOf(colour_) / 255.0);
  bool symbolic = false;
  try {
    set(info.load_symbolic(ink, ink, ink, ink, symbolic));
  } catch (const Glib::Error&) {
    clear();
  }
}

}  // namespace diro::ui
