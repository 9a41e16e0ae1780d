#include <diro/devices/pages/diro_calculator_page.h>


#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/fitted_text.h>
#include <diro/ui/flex_column.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <pangomm/attrlist.h>

#include <map>

namespace diro::devices {
namespace {

using dashboard::DiroDashPalette;
using ui::Argb;
using ui::WidgetState;

constexpr int kDisplayToPad = 14;
constexpr int kPadGap = 9;
constexpr int kPageInset = 16;
constexpr int kDisplayInset = 20;
constexpr int kExpressionToEntry = 10;
constexpr double kExpressionSize = 17;
constexpr double kEntrySize = 52;
constexpr double kTabletMaxWidth = 680;
constexpr double kTabletMaxHeight = 900;

enum class KeyClass { equals, operation, function, digit };

KeyClass classOf(const std::string& key) {
  if (key == "=") return KeyClass::equals;
  if (key == "+" || key == "\u2212" || key == "\u00D7" || key == "\u00F7") return KeyClass::operation;
  if (key == "AC" || key == "+/\u2212" || key == "%" || key == "\u232B") return KeyClass::function;
  return KeyClass::digit;
}

// The palette in scope; without one, the one the dashboard's materials fall back to.
const DiroDashPalette& paletteOf(const Gtk::Widget& widget) {
  if (const DiroDashPalette* palette = dashboard::diroCommunityPalette(widget)) return *palette;
  return dashboard::diroDashMaterialTheme(widget).palette();
}

ui::ButtonFinish keyFinish(Argb fill, Argb label, double radius) {
  ui::ButtonFinish finish;
  finish.background = ui::StateValue<Argb>::all(fill);
  finish.overlay = {{{{WidgetState::pressed}, ui::withOpacity(label, 0.14)},
                     {{WidgetState::focused}, ui::withOpacity(label, 0.10)},
                     {{WidgetState::hovered}, ui::withOpacity(label, 0.06)}},
                    0x00000000};
  finish.shape = ui::ShapeBorder{radius, std::nullopt, std::nullopt};
  return finish;
}

void setLabelLook(Gtk::Label& label, double pixelSize, Argb colour) {
  Pango::AttrList attributes;
  Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(pixelSize * PANGO_SCALE));
  attributes.insert(size);
  Pango::AttrColor foreground = Pango::Attribute::create_attr_foreground(
      static_cast<guint16>(ui::redOf(colour) * 257), static_cast<guint16>(ui::greenOf(colour) * 257),
      static_cast<guint16>(ui::blueOf(colour) * 257));
  attributes.insert(foreground);
  label.set_attributes(attributes);
}

}  // namespace

const std::vector<std::string>& DiroCalculatorPage::keys() {
  static const std::vector<std::string> keys = {
      "AC", "+/\u2212", "%", "\u00F7",  //
      "7",  "8",        "9", "\u00D7",  //
      "4",  "5",        "6", "\u2212",  //
      "1",  "2",        "3", "+",       //
      "\u232B", "0",    ".", "=",
  };
  return keys;
}

std::string DiroCalculatorPage::spokenLabel(const std::string& key) {
  static const std::map<std::string, std::string> labels = {
      {"AC", "Clear"},         {"+/\u2212", "Change sign"}, {"%", "Percent"},   {"\u00F7", "Divide"},
      {"\u00D7", "Multiply"},  {"\u2212", "Subtract"},      {"+", "Add"},       {"\u232B", "Backspace"},
      {"=", "Equals"},         {".", "Decimal point"},
  };
  auto found = labels.find(key);
  return found == labels.end() ? key : found->second;
}

DiroCalculatorPage::DiroCalculatorPage() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "calculator-page");
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, buildPage(), [this](Gtk::Container& slot) { return buildTabletForm(slot); });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The look follows the presentation and the theme in scope wherever the page is placed.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
    presentationChanges_ = presentation ? presentation->listen([this] { applyLook(); }) : platform::Subscription();
    applyLook();
  });
  applyLook();
  rebuild();
}

DiroCalculatorPage::~DiroCalculatorPage() {
  pendingLook_.cancel();
  modelChanges_ = {};
  if (model_) model_->dispose();
}

std::unique_ptr<Gtk::Widget> DiroCalculatorPage::buildPage() {
  auto page = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{});
  background_ = page.get();
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*barSlot_, Gtk::PACK_SHRINK);

  expression_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*expression_, "calculator-expression");
  expression_->set_xalign(1);
  expression_->set_ellipsize(Pango::ELLIPSIZE_END);
  expression_->set_single_line_mode(true);
  entry_ = Gtk::make_managed<ui::FittedText>(ui::FittedText::Style{.pixelSize = kEntrySize, .weight = 600, .xalign = 1});
  ui::setKey(*entry_, "calculator-entry");
  entry_->set_hexpand(true);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kExpressionToEntry);
  texts->set_valign(Gtk::ALIGN_END);
  texts->set_margin_start(kDisplayInset);
  texts->set_margin_end(kDisplayInset);
  texts->set_margin_top(kDisplayInset);
  texts->set_margin_bottom(kDisplayInset);
  texts->pack_start(*expression_, Gtk::PACK_SHRINK);
  texts->pack_start(*entry_, Gtk::PACK_SHRINK);
  display_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  ui::setKey(*display_, "calculator-display");
  display_->add(*texts);

  auto* pad = Gtk::make_managed<Gtk::Grid>();
  ui::setKey(*pad, "calculator-pad");
  pad->set_row_spacing(kPadGap);
  pad->set_column_spacing(kPadGap);
  pad->set_row_homogeneous(true);
  pad->set_column_homogeneous(true);
  const std::vector<std::string>& all = keys();
  for (std::size_t i = 0; i < all.size(); ++i) {
    pad->attach(buildKey(all[i]), static_cast<int>(i % 4), static_cast<int>(i / 4));
  }

  auto* body = Gtk::make_managed<ui::FlexColumn>(kDisplayToPad);
  body->set_margin_start(kPageInset);
  body->set_margin_end(kPageInset);
  body->set_margin_top(kPageInset);
  body->set_margin_bottom(kPageInset);
  body->append(*display_, 3);
  body->append(*pad, 5);
  column->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  page->add(*column);
  return page;
}

ui::FinishedButton& DiroCalculatorPage::buildKey(const std::string& key) {
  auto* button = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
  ui::setKey(*button, "calculator-key-" + key);
  button->set_hexpand(true);
  button->set_vexpand(true);
  // One or two characters in large type, longer labels ("+/−") smaller.
  const double size = g_utf8_strlen(key.c_str(), -1) <= 2 ? 28 : 20;
  auto* label = Gtk::make_managed<ui::FittedText>(
      ui::FittedText::Style{.pixelSize = size, .weight = 700, .xalign = 0.5, .yalign = 0.5});
  label->setText(key);
  button->add(*label);
  if (Glib::RefPtr<Atk::Object> accessible = button->get_accessible()) accessible->set_name(spokenLabel(key));
  // A key press makes no OS sound.
  button->signal_clicked().connect([this, key] {
    if (model_) model_->press(key);
  });
  keyButtons_.emplace_back(key, button);
  return *button;
}

Gtk::Widget* DiroCalculatorPage::buildTabletForm(Gtk::Container& slot) {
  return dashboard::diroDashTabletCard(slot, kTabletMaxWidth, kTabletMaxHeight, "calculator-card");
}

void DiroCalculatorPage::on_map() {
  // The model lives from the first showing to the page's end.
  if (!model_) {
    model_ = std::make_unique<DiroCalculatorModel>();
    modelChanges_ = model_->listen([this] { rebuild(); });
    rebuild();
  }
  Gtk::Box::on_map();
}

void DiroCalculatorPage::rebuild() {
  const std::string expression = model_ ? model_->expression() : "";
  expression_->set_text(expression.empty() ? "Ready" : expression);
  entry_->setText(model_ ? model_->entry() : "0");
}

void DiroCalculatorPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool changed =
      dashboard::diroIsTablet(*this) != tablet_ || dashboard::DiroAppBar::usableWidthOf(*this) != barWidth_;
  if (!changed || pendingLook_.pending()) return;
  // The tree may not change while GTK lays the page out: change it right after.
  pendingLook_.ask();
}

void DiroCalculatorPage::applyLook() {
  const DiroDashPalette& p = paletteOf(*this);
  awake_ = page_services::DiroAppearanceScope::isAwake(*this);
  tablet_ = dashboard::diroIsTablet(*this);
  chrome_->setTablet(tablet_);
  // The page keeps its background in the card too: the display and the function keys are
  // drawn in the panel colour, which the card's own surface would swallow.
  background_->setDecoration(ui::BoxDecoration{.color = p.background});

  // The bar lays itself out for the width it is made with.
  const double width = dashboard::DiroAppBar::usableWidthOf(*this);
  if (width != barWidth_) {
    barWidth_ = width;
    ui::removeAndDestroyChildren(*barSlot_);
    auto* title = Gtk::make_managed<Gtk::Label>("Calculator");
    title->set_xalign(0);
    dashboard::DiroAppBar::Options bar;
    bar.usableWidth = width;
    bar.title = title;
    bar.elevation = 0;
    if (dashboard::diroCommunityPalette(*this)) {
      bar.backgroundColor = p.topbar;
      if (const Argb foreground = ui::Theme::of(*this).appBar.foreground; foreground != 0) {
        bar.foregroundColor = foreground;
      }
    }
    auto* appBar = Gtk::make_managed<dashboard::DiroAppBar>(bar);
    barSlot_->pack_start(*appBar, Gtk::PACK_SHRINK);
    appBar->show();
  }

  const double radius = awake_ ? 10 : 22;
  display_->setDecoration(ui::BoxDecoration{.color = p.panel, .borderRadius = radius});
  setLabelLook(*expression_, kExpressionSize, p.muted);
  entry_->setColor(p.ink);
  for (auto& [key, button] : keyButtons_) {
    Argb fill = p.surface, label = p.ink;
    switch (classOf(key)) {
      case KeyClass::equals:
        fill = p.primary;
        label = p.onPrimary;
        break;
      case KeyClass::operation:
        fill = p.softAccent;
        break;
      case KeyClass::function:
        fill = p.panel;
        break;
      case KeyClass::digit:
        break;
    }
    button->setFinish(keyFinish(fill, label, radius));
    if (auto* text = dynamic_cast<ui::FittedText*>(button->get_child())) text->setColor(label);
  }
}

}  // namespace diro::devices
