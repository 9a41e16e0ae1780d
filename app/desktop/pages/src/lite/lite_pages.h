#pragma once

// The lite desktop's messages, apps and settings pages. Built once; `refresh` follows the
// state (the messages page's channel and notice, the settings page's Chill Mode).

#include "lite/lite_desktop_state.h"
#include "lite/lite_views.h"

#include <diro/ui/theme_data.h>

#include <gtkmm/switch.h>

namespace diro::desktop::lite {

class MessagesLitePage : public Gtk::Box {
 public:
  MessagesLitePage(const Gtk::Widget& context, LiteDesktopState& state);
  void refresh();

 private:
  void followKeyboard();
  // The theme of the draft field: its fill, text colour, outline and corners.
  std::shared_ptr<const ui::ThemeData> draftTheme() const;
  const Gtk::Widget& context_;
  LiteDesktopState& state_;
  LitePageShell* shell_ = nullptr;
  SegmentedBar* channels_ = nullptr;
  Gtk::Box iconSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label* heading_ = nullptr;
  Gtk::Label* explanation_ = nullptr;
  Gtk::Box fieldSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box noticeSlot_{Gtk::ORIENTATION_VERTICAL};
  int channelShown_ = -1;
  std::optional<std::string> noticeShown_ = std::string("-");
  Gtk::Box* body_ = nullptr;
  platform::Subscription keyboard_;
};

// The four launcher cards and the catalogue's adapter panel.
class AppsLitePage : public Gtk::Box {
 public:
  AppsLitePage(const Gtk::Widget& context, LiteDesktopState& state);

 private:
  platform::Subscription dragUnfocus_;
};

class SettingsLitePage : public Gtk::Box {
 public:
  SettingsLitePage(const Gtk::Widget& context, LiteDesktopState& state);
  void refresh();

 private:
  LiteDesktopState& state_;
  Gtk::Switch chill_;
  Gtk::Label* chillSubtitle_ = nullptr;
  sigc::connection chillChanged_;
  platform::Subscription dragUnfocus_;
};

}  // namespace diro::desktop::lite
