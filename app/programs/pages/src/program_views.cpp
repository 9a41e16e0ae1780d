/*
 * Builds the pieces that program pages are made of: texts, cards, notices, stat tiles, a meter and
 * mail draft buttons. A builder that takes a ProgramLook reads its values while building, so a new
 * look reaches a finished piece by building it again; centredText instead leaves its styling to a
 * separate call. Sections, notices and boundaries all pass through card, which adds the padding
 * and the gap below and shows the whole piece.
 */
#include "program_views.h"

#include "program_controls.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

#include <atkmm/object.h>
#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/progressbar.h>

namespace diro::programs {
namespace {

constexpr int kCardGap = 12;
constexpr int kCardPadding = 16;
constexpr double kCardRadius = 14;

// A bordered card around `child` (or, on a tablet for a section, the dashboard surface).
std::unique_ptr<Gtk::Widget> card(const ProgramLook& look, std::unique_ptr<Gtk::Widget> child, bool surfaceOnTablet) {
  std::unique_ptr<Gtk::Widget> box;
  // Only section asks for the surface, and only a tablet look gives it; on a phone the same
  // section gets the bordered card.
  if (surfaceOnTablet && look.tablet) {
    auto surface = std::make_unique<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .insets = dashboard::DiroDashSurfaceInsets::all(20)});
    surface->add(*Gtk::manage(child.release()));
    box = std::move(surface);
  } else {
    auto decorated = std::make_unique<ui::DecoratedBox>(
        ui::BoxDecoration{.color = look.surface, .borderRadius = kCardRadius, .borderColor = look.border});
    // The padding is made of the child's own margins, replacing any it had.
    child->set_margin_start(kCardPadding);
    child->set_margin_end(kCardPadding);
    child->set_margin_top(kCardPadding);
    child->set_margin_bottom(kCardPadding);
    decorated->add(*Gtk::manage(child.release()));
    box = std::move(decorated);
  }
  // The gap belongs to the card itself, so cards stacked without spacing stay 12 pixels apart. A
  // later withGapBelow replaces it.
  box->set_margin_bottom(kCardGap);
  box->show_all();
  return box;
}

// An icon and a column of texts beside it.
std::unique_ptr<Gtk::Box> iconRow(const std::string& icon, ui::Argb colour, int size) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<ui::TintedIcon>(icon, size, colour);
  image->set_valign(Gtk::ALIGN_START);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  return row;
}

// Without a key the label stays unkeyed, so keyless pieces do not all carry the same bare suffix.
// "goal" with "-title" gives "goal-title".
void keyLabel(Gtk::Widget& label, const std::string& key, const char* role) {
  if (!key.empty()) ui::setKey(label, key + role);
}

}  // namespace

std::unique_ptr<Gtk::Label> programLabel(const ProgramLook& look, const std::string& text,
                                         boost::NativeTextStyle style) {
  return boost::nativeLabel(look.native, text, std::move(style));
}

// The label is managed: the container it is added to owns and deletes it, so the caller has to add
// it to one. It has no look yet; styleCentredText gives it one and can run again on the same label
// for each new look.
Gtk::Label& centredText(const std::string& text, const std::string& key) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_halign(Gtk::ALIGN_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_margin_start(24);
  label->set_margin_end(24);
  ui::setKey(*label, key);
  return *label;
}

void styleCentredText(Gtk::Label& label, const ProgramLook& look) {
  boost::styleNativeLabel(label, look.native, {.size = 15, .colour = look.ink});
  label.set_xalign(0.5);
  // Broken between words only, so the view never asks for the height of a text one letter wide.
  label.set_line_wrap_mode(Pango::WRAP_WORD);
}

std::unique_ptr<Gtk::Widget> section(const ProgramLook& look, SectionOptions options,
                                     std::unique_ptr<Gtk::Widget> child) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  // Uppercased as UTF-8 through Glib::ustring, since working on single bytes would miss letters
  // outside ASCII: "é" becomes "É", and "ß" grows to "SS".
  std::unique_ptr<Gtk::Label> title = programLabel(
      look, Glib::ustring(options.title).uppercase(), {.size = 13, .weight = 800, .colour = look.action, .letterSpacing = 1.2});
  keyLabel(*title, options.key, "-title");
  column->pack_start(*Gtk::manage(title.release()), Gtk::PACK_SHRINK);
  if (options.detail) {
    std::unique_ptr<Gtk::Label> detail = programLabel(look, *options.detail, {.size = 13, .colour = look.muted});
    keyLabel(*detail, options.key, "-detail");
    column->pack_start(*Gtk::manage(detail.release()), Gtk::PACK_SHRINK);
  }
  // Replaces the child's top margin. With the column's spacing of 6, the child starts 14 pixels
  // below the detail, or below the title when there is no detail.
  child->set_margin_top(8);
  column->pack_start(*Gtk::manage(child.release()), Gtk::PACK_SHRINK);
  return card(look, std::move(column), true);
}

std::unique_ptr<Gtk::Widget> textSection(const ProgramLook& look, SectionOptions options, const std::string& text) {
  std::unique_ptr<Gtk::Label> body = programLabel(look, text, {.size = 15, .colour = look.ink});
  keyLabel(*body, options.key, "-text");
  return section(look, std::move(options), std::move(body));
}

std::unique_ptr<Gtk::Widget> statusNotice(const ProgramLook& look, const std::string& message, const std::string& key) {
  std::unique_ptr<Gtk::Box> row = iconRow(kProgramNoticeIcon, look.action, 22);
  std::unique_ptr<Gtk::Label> text = programLabel(look, message, {.size = 14, .colour = look.ink});
  text->set_valign(Gtk::ALIGN_CENTER);
  keyLabel(*text, key, "-text");
  row->pack_start(*Gtk::manage(text.release()), Gtk::PACK_EXPAND_WIDGET);
  std::unique_ptr<Gtk::Widget> notice = card(look, std::move(row), false);
  ui::setKey(*notice, key);
  return notice;
}

std::unique_ptr<Gtk::Widget> adapterBoundary(const ProgramLook& look, const std::string& title,
                                             const std::string& detail, const std::string& key) {
  std::unique_ptr<Gtk::Box> row = iconRow(kProgramBoundaryIcon, look.action, 24);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  std::unique_ptr<Gtk::Label> heading = programLabel(look, title, {.size = 15, .weight = 600, .colour = look.ink});
  keyLabel(*heading, key, "-title");
  texts->pack_start(*Gtk::manage(heading.release()), Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Label> body = programLabel(look, detail, {.size = 14, .colour = look.muted});
  keyLabel(*body, key, "-detail");
  texts->pack_start(*Gtk::manage(body.release()), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  std::unique_ptr<Gtk::Widget> boundary = card(look, std::move(row), false);
  ui::setKey(*boundary, key);
  return boundary;
}

ui::DescribedRow adapterBoundaryRow(const ProgramLook& look, const std::string& key, std::string title,
                                    std::string detail) {
  // The row holds `look` by reference and reads it when built, so the look must outlive the row.
  // One that is updated in place, as ProgramLookWatch does with its own, gives a later build the
  // new colours. No content is set, so new texts under the same key do not by themselves cause a
  // rebuild.
  return {.key = key, .build = [&look, key, title = std::move(title), detail = std::move(detail)] {
            return adapterBoundary(look, title, detail, key);
          }};
}

void addStatusRow(std::vector<ui::DescribedRow>& rows, const ProgramLook& look,
                  const std::optional<std::string>& status, const std::string& key) {
  // No status adds no row, while an empty message still adds one.
  if (!status) return;
  // The message is also the row's content, so a changed message builds the notice again and an
  // unchanged one keeps it. Here too the look must outlive the row.
  rows.push_back({.key = key, .content = *status, .build = [&look, key, message = *status] {
                    return statusNotice(look, message, key);
                  }});
}

std::unique_ptr<Gtk::Widget> profileStat(const ProgramLook& look, const std::string& label, const std::string& value,
                                         const std::string& key) {
  auto tile = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = look.panel, .borderRadius = kCardRadius});
  ui::setKey(*tile, key);
  tile->set_size_request(132, 64);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_border_width(12);
  column->set_valign(Gtk::ALIGN_CENTER);
  std::unique_ptr<Gtk::Label> name = programLabel(look, label, {.size = 12, .colour = look.muted});
  keyLabel(*name, key, "-label");
  column->pack_start(*Gtk::manage(name.release()), Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Label> figure = programLabel(look, value, {.size = 18, .weight = 600, .colour = look.ink});
  // Tabular figures give the digits one width where the font has them, so "111" takes as much room
  // as "888".
  ui::setOwnLook(*figure, "font-feature-settings: \"tnum\";");
  keyLabel(*figure, key, "-value");
  column->pack_start(*Gtk::manage(figure.release()), Gtk::PACK_SHRINK);
  tile->add(*column);
  tile->show_all();
  return tile;
}

std::unique_ptr<Gtk::Widget> emptyProgressBar() {
  auto bar = std::make_unique<Gtk::ProgressBar>();
  bar->set_fraction(0);
  if (Glib::RefPtr<Atk::Object> accessible = bar->get_accessible()) accessible->set_name("Progress");
  bar->show();
  return bar;
}

// Takes no amount: the state text is fixed and the bar stays empty. The label expands, which
// pushes the state to the right edge.
std::unique_ptr<Gtk::Widget> walletMeter(const ProgramLook& look, const std::string& label) {
  auto meter = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(*Gtk::manage(programLabel(look, label, {.size = 14, .colour = look.ink}).release()),
                  Gtk::PACK_EXPAND_WIDGET);
  std::unique_ptr<Gtk::Label> state = programLabel(look, "Not loaded", {.size = 14, .weight = 600, .colour = look.muted});
  state->set_xalign(1);
  row->pack_end(*Gtk::manage(state.release()), Gtk::PACK_SHRINK);
  meter->pack_start(*row, Gtk::PACK_SHRINK);
  meter->pack_start(*Gtk::manage(emptyProgressBar().release()), Gtk::PACK_SHRINK);
  meter->show_all();
  return meter;
}

// The tile keeps only the draft's texts, not the draft, so onTap itself has to know which draft it
// stands for.
std::unique_ptr<Gtk::Button> mailDraftTile(const ProgramLook& look, const std::string& key, const DiroMailDraft& draft,
                                           std::function<void()> onTap) {
  auto tile = std::make_unique<Gtk::Button>();
  ui::setKey(*tile, key);
  tile->get_style_context()->add_class("diro-outlined");
  tile->set_size_request(-1, 72);
  std::unique_ptr<Gtk::Box> row = iconRow(kProgramDraftIcon, look.action, 22);
  row->set_border_width(4);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  std::unique_ptr<Gtk::Label> subject =
      programLabel(look, draft.subject, {.size = 15, .weight = 600, .colour = look.ink, .lines = 1});
  keyLabel(*subject, key, "-subject");
  texts->pack_start(*Gtk::manage(subject.release()), Gtk::PACK_SHRINK);
  // Recipient and letter share one label, so the limit of two lines covers both, as in "To Studio
  // · See you soon"; a long recipient leaves less room for the letter.
  std::unique_ptr<Gtk::Label> line = programLabel(
      look, "To " + draft.recipient + " · " + draft.letter, {.size = 13, .colour = look.muted, .lines = 2});
  keyLabel(*line, key, "-line");
  texts->pack_start(*Gtk::manage(line.release()), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<ui::TintedIcon>(kProgramChevronIcon, 18, look.muted);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(*chevron, Gtk::PACK_SHRINK);
  tile->add(*Gtk::manage(row.release()));
  tile->show_all();
  // Connected directly, so no press sound is added here, and a tile without onTap stays enabled,
  // unlike the buttons that go through wireAction.
  if (onTap) tile->signal_clicked().connect(std::move(onTap));
  return tile;
}

// The selection shows only as filled or outlined. The button keeps no selected state, so a page
// shows a new choice by building the buttons again. An empty onPress leaves the button disabled.
std::unique_ptr<Gtk::Button> accentModeButton(const ProgramLook& look, const std::string& key, const std::string& label,
                                              bool selected, std::function<void()> onPress) {
  ProgramButtonOptions options{.key = key, .label = label, .action = std::move(onPress)};
  return selected ? primaryButton(look, std::move(options)) : secondaryButton(look, std::move(options));
}

}  // namespace diro::programs
