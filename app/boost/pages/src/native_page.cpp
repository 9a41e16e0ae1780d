/*
 * Builds a titled page whose scrolling rows are described by the caller and built in the window's
 * current look. Rows given to setRows before the themed container has reported a look are held,
 * and its first report hands them to the list; later reports restyle the header and rebuild the
 * rows. The widgets hang in one chain: tablet frame, background, themed container, then a column
 * with header, divider and list. An information button joins the header when the options carry a
 * text for it, and opens that text in a dialog.
 */
#include <diro/boost/pages/native_page.h>
#include <diro/ui/widget_tree.h>

#include <diro/boost/pages/native_controls.h>
#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/dashboard/app_bar.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>

namespace diro::boost {

NativePage::NativePage(NativePageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
  auto background = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{});
  // The raw pointer is taken before the box is moved into the tablet frame below, because
  // applyLook keeps setting its colour afterwards.
  background_ = background.get();
  themed_ = Gtk::make_managed<NativeThemed>([this](const NativeLook& look) {
    applyLook(look);
    lookKnown_ = true;
    // The rows wait for the look of the window they are shown in: built before it, every row
    // would be built a second time in it, within the same first frame.
    if (heldRows_) {
      rows_.setRows(std::move(*heldRows_));
      // Moving the vector out leaves the optional engaged, so it is cleared here; otherwise the
      // next change of look would set the moved-from rows instead of rebuilding the real ones.
      heldRows_.reset();
    } else {
      rows_.rebuildAll();
    }
  });
  background_->add(*themed_);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  themed_->content().add(*column);

  title_.set_text(options_.title);
  subtitle_.set_text(options_.subtitle);
  titleRow_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  if (options_.infoText) {
    info_ = &dashboard::diroIconButton(kNativeInfoIcon, "About " + options_.title, options_.infoButtonKey);
    info_->get_style_context()->add_class("diro-icon");
    info_->set_size_request(56, 56);
    info_->set_valign(Gtk::ALIGN_START);
    info_->signal_clicked().connect(sound::DiroOsSoundControls::press(*info_, [this] { showInformation(); }));
    titleRow_.pack_end(*info_, Gtk::PACK_SHRINK);
  }
  header_.pack_start(titleRow_, Gtk::PACK_SHRINK);
  header_.pack_start(subtitle_, Gtk::PACK_SHRINK);
  column->pack_start(header_, Gtk::PACK_SHRINK);

  divider_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  divider_->set_size_request(-1, 1);
  column->pack_start(*divider_, Gtk::PACK_SHRINK);

  // The list asks for a row by index and rows_ builds it, so rows_ has to outlive the list; the
  // destructor keeps that order.
  list_ = Gtk::make_managed<ui::ListView>(
      rows_.model(), [this](int index) { return rows_.build(index); },
      ui::ListViewOptions{.rowSpacing = options_.rowSpacing,
                          .padding = {16, 12, 16, 28},
                          .estimatedRowHeight = 80,
                          // The pages are short: every row stays built, so none is lost to a
                          // scroll and every control can be reached at once.
                          .cacheExtent = 4000,
                          .dropFocusOnDrag = true,
                          .storageKey = options_.listKey});
  ui::setKey(*list_, options_.listKey);
  list_->set_vexpand(true);
  column->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);

  pack_start(*Gtk::manage(diroNativeTabletFrame(std::move(background)).release()), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // This has to follow show_all_children, which would make the divider visible again on a phone.
  // It leaves lookKnown_ unset, so rows still wait for the themed container's first report.
  applyLook(look());
}

NativePage::~NativePage() {
  // Deleted from C++, the page takes its widgets apart before the state they show; a managed
  // page goes with its container, which has taken them apart already.
  if (gobj()) {
    ui::removeAndDestroyChildren(*this);
  }
}

void NativePage::setRows(std::vector<NativeRow> rows) {
  std::vector<ui::DescribedRow> described;
  described.reserve(rows.size());
  for (NativeRow& row : rows) {
    // The look is fetched when the row is built, not when it is described, so a rebuild after a
    // change of look picks up the new one.
    described.push_back({.key = std::move(row.key),
                         .content = std::move(row.content),
                         .build = [this, build = std::move(row.build)] { return build(look()); }});
  }
  if (lookKnown_) {
    rows_.setRows(std::move(described));
  } else {
    // A later call replaces the held rows: after two calls before the first look, only the second
    // set is built.
    heldRows_ = std::move(described);
  }
}

// Sets each styled property in both branches, so switching between phone and tablet leaves nothing
// behind from the other layout.
void NativePage::applyLook(const NativeLook& look) {
  const bool tablet = look.tablet();
  background_->setDecoration({.color = nativePageGround(*this, look)});

  if (tablet) {
    styleNativeLabel(title_, look, {.size = 32, .colour = look.ink, .family = "Libre Caslon Display"});
    styleNativeLabel(subtitle_, look, {.size = 15, .colour = look.muted, .lineHeight = 1.5});
    header_.set_margin_start(16);
    header_.set_margin_end(16);
    header_.set_margin_top(18);
    header_.set_margin_bottom(14);
  } else {
    styleNativeLabel(title_, look, {.size = 23, .weight = 900, .colour = look.ink});
    styleNativeLabel(subtitle_, look, {.size = 14, .colour = look.muted});
    header_.set_margin_start(16);
    header_.set_margin_end(8);
    header_.set_margin_top(14);
    header_.set_margin_bottom(4);
  }
  divider_->setDecoration({.color = look.border});
  divider_->set_visible(tablet);
}

// The dialog's keys derive from the button's: with "native-boost-info-ministry" the dialog gets
// "native-boost-info-ministry-dialog" and its CLOSE action "native-boost-info-ministry-close".
void NativePage::showInformation() {
  ui::AlertDialog dialog{
      .title = options_.infoTitle.value_or("About " + options_.title),
      .message = options_.infoText.value_or(""),
      .actions = {{.label = "CLOSE", .key = options_.infoButtonKey + "-close"}},
      .scrollable = true,
  };
  (void)ui::showAlertDialog(*this, std::move(dialog), {.key = options_.infoButtonKey + "-dialog"});
}

}  // namespace diro::boost
