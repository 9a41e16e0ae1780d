#pragma once

// The building blocks every doorways page is made of, and the colours they are drawn in.
// Each block is built whole from its values; a page that changes builds it again.

#include <diro/desktop/doorways_dirav.h>
#include <diro/ui/color.h>

#include <gtkmm/button.h>
#include <gtkmm/widget.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace diro::desktop::doorways {

struct DoorwaysLook {
  ui::Argb background;
  ui::Argb panel;
  ui::Argb border;
  ui::Argb ink;
  ui::Argb muted;
  ui::Argb accent;
  ui::Argb action;
  ui::Argb softAccent;
  ui::Argb primary;
  ui::Argb onPrimary;
  bool palette;  // the colours come from a dashboard palette
  bool wide;     // a palette and a screen of at least 760 pixels
};

// The colours for a page under `context`: the community palette's, else the appearance's own
// (awake teal or dream gold).
DoorwaysLook doorwaysLook(const Gtk::Widget& context);

enum class ButtonKind { filled, outlined, text };

// A button whose press runs `action` with the press sound; none leaves it disabled.
Gtk::Button& doorwaysButton(const DoorwaysLook& look, ButtonKind kind, const std::string& label,
                            const std::string& key, std::function<void()> action, const char* icon = nullptr);

// A label in the look's colours: CSS declarations for its size and weight.
Gtk::Label& doorwaysText(const std::string& text, ui::Argb colour, const std::string& font,
                         const std::string& key = {});

std::unique_ptr<Gtk::Widget> doorwaysTitle(const DoorwaysLook& look, const std::string& eyebrow,
                                           const std::string& title, const std::string& subtitle);
std::unique_ptr<Gtk::Widget> doorwaysMenuButton(const DoorwaysLook& look, const std::string& title,
                                                const std::string& subtitle, const char* icon,
                                                const std::string& key, std::function<void()> action);
std::unique_ptr<Gtk::Widget> flatStatusCard(const DoorwaysLook& look, const std::string& title,
                                            const std::vector<std::string>& lines, const std::string& key = {});
std::unique_ptr<Gtk::Widget> addressDiagram(const DoorwaysLook& look, std::int64_t sector, std::int64_t wing,
                                            std::int64_t hallway, std::int64_t door);
std::unique_ptr<Gtk::Widget> numberStepper(const DoorwaysLook& look, const std::string& label, std::int64_t value,
                                           std::int64_t maximum, const std::string& key,
                                           std::function<void(std::int64_t)> onChanged);
std::unique_ptr<Gtk::Widget> protectionTile(const DoorwaysLook& look, bool checked, const std::string& title,
                                            const std::string& subtitle, const std::string& key,
                                            std::function<void(bool)> onChanged);
std::unique_ptr<Gtk::Widget> diravRecordTile(const DoorwaysLook& look, const DiroDoorwaysDiravRecord& record,
                                             std::function<void()> onOpen);
std::unique_ptr<Gtk::Widget> diravRoomBoundaryCard(const DoorwaysLook& look, const DiroDoorwaysDiravRecord& record,
                                                   std::function<void()> onForget);
std::unique_ptr<Gtk::Widget> choiceButton(const DoorwaysLook& look, bool selected, const std::string& label,
                                          const std::string& key, std::function<void()> action);

// A managed widget (a button) as a section of its own.
std::unique_ptr<Gtk::Widget> asSection(Gtk::Widget& managed);
// Several managed widgets side by side, sharing the width, as one section.
std::unique_ptr<Gtk::Widget> sideBySide(std::initializer_list<Gtk::Widget*> parts);
// A number written with `decimals` places: 11.9, 1.57.
std::string fixedDecimals(double value, int decimals);
// ASCII upper case, for place names in eyebrows.
std::string upperCase(std::string text);

// The chips of a room boundary card, in order: "1  Vavezuve", then the gates that are on.
std::vector<std::string> boundaryChips(const DiroDoorwaysDiravRecord& record);

}  // namespace diro::desktop::doorways
