/*
 * Gives the map pages their look. A colour system is taken from the dashboard presentation found
 * from a widget, or from fixed map colours when there is none, and is then applied to a copy of
 * the base theme. The same lookup decides whether an action button is recoloured. The tablet
 * helpers wrap a child in responsive chrome whose card differs only in alignment and margins.
 */
#include <diro/maps/pages/maps_visual_system.h>

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>

#include <gtkmm/box.h>

namespace diro::maps {

namespace {

// Replaces the alpha rather than multiplying it: 0xFF112233 with alpha 72 gives 0x48112233. The
// value is not masked, so callers must stay within 0 to 255.
ui::Argb withAlpha(ui::Argb colour, int alpha) {
  return (static_cast<ui::Argb>(alpha) << 24) | (colour & 0x00FFFFFFu);
}

// Sets only colour and families, so size and weight stay as the base theme had them.
void paintText(ui::TextStyle& style, ui::Argb ink) {
  style.color = ink;
  style.fontFamily = DiroMapsVisualSystem::kFont;
  style.fallbackFamily = "serif";
}

// A dashboard card of radius 24 around `slot`, at most 640 wide.
Gtk::Widget* tabletCard(Gtk::Container& slot, bool controls) {
  // Managed widgets belong to the container they are added to: the card to the frame, and the
  // frame to whatever container the caller puts it in.
  auto* card = Gtk::make_managed<dashboard::DiroDashSurface>(
      dashboard::DiroDashSurface::Options{.borderRadius = ui::CornerRadii::all(24), .frost = true});
  card->add(slot);
  auto* frame = Gtk::make_managed<Gtk::Box>();
  frame->pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
  // GTK has no maximum width: the card is given 640 and left where it stands.
  card->set_size_request(640, -1);
  // Any alignment other than fill makes GTK give the frame its natural width instead of stretching
  // it across the space offered.
  frame->set_halign(controls ? Gtk::ALIGN_START : Gtk::ALIGN_CENTER);
  frame->set_valign(Gtk::ALIGN_START);
  if (controls) {
    frame->set_margin_start(24);
    frame->set_margin_top(16);
  }
  return frame;
}

// The tablet test is made once, at the call. The builder captures only the flag, by value, so it
// can run after this function has returned.
std::unique_ptr<dashboard::DiroDashResponsiveChrome> tabletChrome(const Gtk::Widget& context,
                                                                  std::unique_ptr<Gtk::Widget> child,
                                                                  bool controls) {
  return std::make_unique<dashboard::DiroDashResponsiveChrome>(
      dashboard::diroIsTablet(context), std::move(child),
      [controls](Gtk::Container& slot) { return tabletCard(slot, controls); });
}

}  // namespace

// No presentation means an empty palette, and the other methods read that as the sign to use the
// fixed map colours. An existing palette is copied into the optional.
DiroMapsVisualSystem DiroMapsVisualSystem::of(const Gtk::Widget& context) {
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context);
  return DiroMapsVisualSystem(presentation ? std::optional(presentation->palette()) : std::nullopt);
}

// Works on a copy, so the base theme is untouched and whatever is not assigned here keeps its base
// value.
ui::ThemeData DiroMapsVisualSystem::theme(const ui::ThemeData& base) const {
  ui::ThemeData t = base;
  ui::ColorScheme& scheme = t.colorScheme;
  scheme.surface = surface();
  scheme.primary = action();
  // With a dashboard palette the base theme's own contrast colour stays; the filled button further
  // down reuses this choice.
  scheme.onPrimary = palette_ ? base.colorScheme.onPrimary : kBackground;
  scheme.onSurface = ink();
  scheme.secondary = muted();
  scheme.error = kError;
  // The fixed colours are a dark set, so brightness is forced only for them; with a palette the
  // base brightness stands.
  if (!palette_) scheme.brightness = ui::Brightness::dark;
  t.scaffoldBackground = background();
  t.canvasColor = background();
  const ui::Argb edge = muted();
  t.dividerColor = palette_ ? palette_->border : withAlpha(kMuted, 72);
  t.divider.color = t.dividerColor;
  t.iconTheme.color = action();

  t.fontFamily = kFont;
  // Body and display text take the map font as well as the ink. The title, label and headline
  // styles in the next loop change colour only and keep the families set on them.
  for (ui::TextStyle* style : {&t.textTheme.bodyLarge, &t.textTheme.bodyMedium, &t.textTheme.bodySmall,
                               &t.textTheme.displayLarge, &t.textTheme.displayMedium, &t.textTheme.displaySmall}) {
    paintText(*style, ink());
  }
  for (ui::TextStyle* style : {&t.textTheme.titleLarge, &t.textTheme.titleMedium, &t.textTheme.titleSmall,
                               &t.textTheme.labelLarge, &t.textTheme.labelMedium, &t.textTheme.labelSmall,
                               &t.textTheme.headlineSmall}) {
    style->color = ink();
  }

  ui::InputDecorationTheme& input = t.inputDecoration;
  input.filled = true;
  input.fillColor = panel();
  input.hintStyle = ui::TextStyle{.color = muted()};
  // The idle and focused outlines share radius 18, so focus changes the line but not the shape of
  // the field.
  const ui::ShapeBorder enabled{.radius = 18, .side = ui::BorderSide{withAlpha(edge, 96), 1}};
  input.border = enabled;
  input.enabledBorder = enabled;
  input.focusedBorder = ui::ShapeBorder{.radius = 18, .side = focusBorder()};

  t.bottomSheet.background = surface();
  t.bottomSheet.modalBackground = surface();
  // Only the upper corners are rounded; the lower ones are square.
  t.bottomSheet.shape = ui::ShapeBorder{.radius = 22, .bottomRadius = 0, .side = ui::BorderSide{withAlpha(edge, 72), 1}};
  t.dialog.background = surface();
  t.dialog.titleTextStyle.color = ink();
  t.dialog.contentTextStyle.color = ink();

  t.listTile.iconColor = action();
  t.listTile.textColor = ink();
  t.listTile.titleTextStyle.color = ink();
  t.listTile.subtitleTextStyle.color = muted();
  t.listTile.minTileHeight = 48;

  t.chip.background = panel();
  t.chip.color = panel();
  t.chip.selectedColor = palette_ ? palette_->softAccent : withAlpha(kAction, 48);
  t.chip.labelStyle.color = ink();
  t.chip.shape.side = ui::BorderSide{withAlpha(edge, 72), 1};
  t.textButton.foreground = action();
  t.iconButton.foreground = action();
  t.filledButton.background = action();
  t.filledButton.foreground = scheme.onPrimary;
  return t;
}

// Without a presentation the finish comes back unchanged. Otherwise background, overlay and border
// are replaced and every other property is carried over from the given finish.
ui::ButtonFinish _mapsActionStyle(const Gtk::Widget& context, const ui::ButtonFinish& finish) {
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context);
  if (!presentation) return finish;
  const dashboard::DiroDashPalette& palette = presentation->palette();
  ui::ButtonFinish recoloured = finish;
  const ui::WidgetStates disabled{ui::WidgetState::disabled};
  // The inner pair applies to the disabled state and the last value to the rest. The overlay below
  // follows the same pattern, with 0 being fully transparent.
  recoloured.background = ui::StateValue<ui::Argb>{{{disabled, palette.panel}}, palette.surface};
  recoloured.overlay = ui::StateValue<ui::Argb>{{{disabled, 0}}, palette.softAccent};
  recoloured.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{palette.border, 1});
  return recoloured;
}

// The card sits at the start edge with margins of 24 and 16.
std::unique_ptr<dashboard::DiroDashResponsiveChrome> _mapsTabletControls(const Gtk::Widget& context,
                                                                         std::unique_ptr<Gtk::Widget> child) {
  return tabletChrome(context, std::move(child), true);
}

// Same chrome as the controls, but the card is centred and has no margins.
std::unique_ptr<dashboard::DiroDashResponsiveChrome> _mapsTabletDetails(const Gtk::Widget& context,
                                                                        std::unique_ptr<Gtk::Widget> child) {
  return tabletChrome(context, std::move(child), false);
}

}  // namespace diro::maps
