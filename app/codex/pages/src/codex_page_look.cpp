/*
 * Chooses between the community palette and the Codex colours for a page, asking afresh from the
 * given widget at each call. A theme is set only when no palette is found; ground and ink instead
 * hand their Codex colour to the community lookup as the fallback.
 */
#include "codex_page_look.h"

#include <diro/codex/codex_theme.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>

#include <memory>

namespace diro::codex {

void applyCodexSurfaceLook(ui::SubtreeTheme& themed, const Gtk::Widget& context, bool artifact) {
  if (dashboard::diroCommunityPalette(context)) return;
  ui::ThemeData base = ui::Theme::of(context);
  // The scheme is replaced before codexSurfaceTheme derives from it, so the result is dark even
  // over a light theme.
  base.colorScheme = ui::ColorScheme::fromSeed(kCodexAction, ui::Brightness::dark);
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  themed.setTheme(std::make_shared<const ui::ThemeData>(codexSurfaceTheme(base, artifact, awake)));
}

ui::Argb codexPageGround(const Gtk::Widget& context) {
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  return dashboard::diroCommunityBackground(context, awake ? kCodexAwakeGround : kCodexDreamGround);
}

ui::Argb codexBarInk(const Gtk::Widget& context) { return dashboard::diroCommunityHeaderInk(context, kCodexInk); }

}  // namespace diro::codex
