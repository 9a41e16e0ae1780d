#pragma once

// The messenger's page kit: every messenger page is built from these. Colours follow the
// dashboard palette when one is in force (a presentation above, or the theme's dashboard
// extension) and otherwise the messenger's own dark fallbacks, whose panel and action differ
// between the awake and the dream appearance; shapes change with the appearance too.
//
//   VeshColors colors = VeshColors::of(*this);             // once the page is in a window
//   auto& scaffold = *Gtk::make_managed<VeshRoyalScaffold>("vesh-thread-page");
//   scaffold.setBody(veshAppBar(*this, "Ada", "CONVERSATION"), std::move(body));

#include <diro/dashboard/app_bar.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/color.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {

class DiroSocialCollaboration;

// The colours of one messenger page where `context` stands, resolved afresh on each call.
struct VeshColors {
  ui::Argb background;
  ui::Argb surface;
  ui::Argb topbar;
  ui::Argb panel;
  ui::Argb action;
  ui::Argb ink;
  ui::Argb muted;
  ui::Argb border;
  ui::Argb accent;
  ui::Argb softAccent;
  ui::Argb headerInk;
  // The shell's awake appearance is in force (bevelled cards, tighter corners).
  bool awake = false;
  // A dashboard palette is in force: the desktop key layout, the Wordboard, immediate drags.
  bool palette = false;

  static VeshColors of(const Gtk::Widget& context);
};

// `colour` where it reads on `background` (`ratio`, with a margin over 4.5:1), else mixed
// toward `ink` until it does: an accent that stays an accent on a palette's light or dark
// surfaces. Text of 10 or 11 px asks for more, since its thin strokes are drawn lighter.
inline constexpr double kVeshSmallTextRatio = 6.5;
ui::Argb veshReadable(ui::Argb colour, ui::Argb background, ui::Argb ink, double ratio = 5.0);

// A label in one colour, size (px) and weight; managed.
Gtk::Label& veshText(const std::string& text, ui::Argb colour, double size, int weight = 400);
// A filled box around `child` (managed): colour, corner radius, optional border.
ui::DecoratedBox& veshCard(Gtk::Widget& child, ui::Argb fill, double radius,
                           std::optional<ui::Argb> border = std::nullopt, bool bevelled = false);

// The page scaffold: the Codex theme (book accent) over the theme in force, the community
// background (the palette's even when a colour is given), the bar on top and the body in a
// dashboard module frame (at most 1240 wide, padded 24, 20, 24, 24 on a tablet). The parts are
// given once the scaffold is in a window, since the theme and colours come from there.
class VeshRoyalScaffold : public ui::SubtreeTheme {
 public:
  explicit VeshRoyalScaffold(const std::string& key, std::optional<ui::Argb> backgroundColor = std::nullopt);
  // Installs the theme and the background; call when the scaffold is in a window.
  void applyTheme(const Gtk::Widget& context);
  // The bar (may be null) and the body; replaces what was there.
  void setParts(Gtk::Widget* appBar, std::unique_ptr<Gtk::Widget> body);
  ui::ColoredBox& background() { return background_; }

 private:
  std::optional<ui::Argb> backgroundColor_;
  ui::ColoredBox background_{0};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
};

// What the top bar knows of the account's collaboration. Without one, once the bar is in the
// tree it depends on the nearest DiroSocialCollaborationScope: each time that scope's
// collaboration is replaced by another object, `onCollaborationReplaced` (the page's rebuild)
// runs. The bar shows nothing of the collaboration.
struct VeshAppBarCollaboration {
  DiroSocialCollaboration* collaboration = nullptr;
  std::function<void()> onCollaborationReplaced;
};

// The two-line top bar: `label` small above `title`, the given actions, a 1 px divider in the
// border colour, the top-bar colour behind and the header ink in front.
dashboard::DiroAppBar& veshAppBar(const Gtk::Widget& context, const std::string& title, const std::string& label,
                                  std::vector<Gtk::Widget*> actions = {}, VeshAppBarCollaboration collaboration = {});

// A list of `model`'s rows under a kept head: the head views in a full-width column above
// row 0. The list ends the keyboard only when asked (keyboardDismissOnDrag). With a storage key
// it keeps its place in the page storage of its route, and takes it up again when built anew.
std::unique_ptr<ui::ListView> veshCollection(std::vector<Gtk::Widget*> head, ui::ListModel& model,
                                             ui::ListView::RowBuilder buildRow, ui::ListPadding padding,
                                             bool keyboardDismissOnDrag = false, bool anchorAtEnd = false,
                                             int rowSpacing = 0, std::string storageKey = {});

// The room a focused messenger field keeps clear around itself: 20 across, 90 above and the
// keyboard's height plus 120 below.
struct VeshScrollPadding {
  int left = 20, top = 90, right = 20, bottom = 120;
};
VeshScrollPadding veshKeyboardScrollPadding(const Gtk::Widget& context);
// Keeps that room around `field` while it has the focus and the keyboard is up.
void veshKeepFieldClear(Gtk::Widget& field);

// The eight small views.
struct VeshWideActionOptions {
  std::string icon, title, subtitle, badge, key;
  std::function<void()> onTap;
};
Gtk::Widget& veshWideAction(const Gtk::Widget& context, VeshWideActionOptions options);

// A card's own controls (`trailing`) sit beside its tappable part, never inside it: a button
// inside a button would take no click of its own.
struct VeshListCardOptions {
  std::string icon, title, subtitle, badge, key;
  Gtk::Widget* trailing = nullptr;
  std::function<void()> onTap;
};
Gtk::Widget& veshListCard(const Gtk::Widget& context, VeshListCardOptions options);

Gtk::Widget& veshSectionTitle(const Gtk::Widget& context, const std::string& label, const std::string& title,
                              const std::string& subtitle = {});

// A search field: search icon, "Clear" while it holds text (empties it, reports "" once, then
// the press sound), every change to `onChanged`.
ui::TextField& veshSearchField(const Gtk::Widget& context, platform::TextEditingController& controller,
                               const std::string& label, const std::string& key,
                               std::function<void(const std::string&)> onChanged);

struct VeshTextFieldOptions {
  std::string key, label, hint;
  int minLines = 1;
  int maxLines = 1;
  ui::TextInputAction action = ui::TextInputAction::done;
  bool assist = false;
};
ui::EditableText& veshTextField(const Gtk::Widget& context, platform::TextEditingController& controller,
                                VeshTextFieldOptions options);

Gtk::Widget& veshSegment(const Gtk::Widget& context, const std::string& label, int count, bool selected,
                         std::function<void()> onTap, const std::string& key = {});
Gtk::Widget& veshEmpty(const Gtk::Widget& context, const std::string& icon, const std::string& title,
                       const std::string& message);
// The status note, keyed "vesh-status".
Gtk::Widget& veshStatus(const Gtk::Widget& context, const std::string& message);

// The pages' buttons: filled (the action colour, or the one given, behind a readable label),
// outlined (a line and label in that colour) or text; an icon before the label when given; at
// least `height` high. Managed.
enum class VeshButtonStyle { filled, outlined, text };
struct VeshButtonOptions {
  std::string label, icon, key;
  VeshButtonStyle style = VeshButtonStyle::filled;
  int height = 50;
  std::optional<ui::Argb> colour;
  // The label's colour on a filled button; else the readable ink on its colour.
  std::optional<ui::Argb> ink;
};
Gtk::Button& veshButton(const Gtk::Widget& context, VeshButtonOptions options);
// A kit button's label, and its icon when one is given (else the icon stays).
void veshSetLabel(Gtk::Button& button, const std::string& label, const std::string& icon = {});
// Enables or disables a control; a disabled one is drawn faded.
void veshEnable(Gtk::Widget& control, bool enabled);

// An icon button of the kit: outside the awake appearance and without a community palette it
// wears the Italian finish, else the theme's own. Managed.
Gtk::Button& veshIconButton(const Gtk::Widget& context, const char* icon, const std::string& tooltip,
                            const std::string& key);

// A column whose bottom margin follows the on-screen keyboard's inset (the media query's
// bottom view inset), plus `extra`: a dialog's content moves up by what the keyboard covers.
class VeshKeyboardPadded : public Gtk::Box {
 public:
  explicit VeshKeyboardPadded(int extra = 0);

 private:
  void follow();
  int extra_;
  platform::Subscription anchoring_;
  platform::Subscription media_;
};

}  // namespace diro::messenger
