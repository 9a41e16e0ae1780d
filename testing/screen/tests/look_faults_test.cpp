// The look checks against screens whose faults are known: marks, labels and buttons drawn in
// colours and places that a style sheet of the test sets.

#include <diro/testing/look_faults.h>
#include <diro/testing/screen.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>
#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace diro::testing {
namespace {

std::vector<std::string> whereOf(const std::vector<LookFault>& faults) {
  std::vector<std::string> where;
  for (const LookFault& fault : faults) where.push_back(fault.where);
  std::sort(where.begin(), where.end());
  return where;
}

std::string told(const LookFault& fault) {
  std::ostringstream out;
  out << fault;
  return out.str();
}

// Draws the left half of its child from a picture taken at its first drawing, and the right
// half as it is: that half of the child's text reaches the screen through the picture, as
// through a card that draws its snapshot.
class SnapshotBox : public Gtk::EventBox {
 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const int width = get_allocated_width(), height = get_allocated_height();
    if (!picture_) {
      picture_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
      gtk_widget_draw(GTK_WIDGET(get_child()->gobj()), Cairo::Context::create(picture_)->cobj());
    }
    cr->save();
    cr->rectangle(0, 0, width / 2, height);
    cr->clip();
    cr->set_source(picture_, 0, 0);
    cr->paint();
    cr->restore();
    cr->save();
    cr->rectangle(width / 2, 0, width - width / 2, height);
    cr->clip();
    propagate_draw(*get_child(), cr);
    cr->restore();
    return true;
  }

 private:
  Cairo::RefPtr<Cairo::ImageSurface> picture_;
};

// A scroller that asks for no width of its own, as a list given the width of its column does:
// what it holds may be wider than it in a direction it never scrolls.
class SqueezedScroller : public Gtk::ScrolledWindow {
 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
};

class LookFaultsTest : public ::testing::Test {
 protected:
  LookFaultsTest() {
    column_.set_spacing(6);
    style_.load(
        "window, .page { background-color: #FFFFFF; }\n"
        ".pale image { color: #CCCCCC; }\n"
        ".dark image { color: #333333; }\n"
        ".hairline image { color: #000000; -gtk-icon-transform: scale(0.2); }\n"
        ".see-through image { color: rgba(0, 0, 0, 0.55); }\n"
        "switch.faint, switch.faint slider { background-image: none; background-color: #F2F2F2; border-color: #F2F2F2;"
        " box-shadow: none; }\n"
        "button.themed { background-image: none; background-color: #1E3A8A; border-color: #1E3A8A; box-shadow: none; }\n"
        ".card { background-color: #203040; }\n"
        "label { color: #000000; font-size: 16px; }\n");
  }

  // An icon of the theme in a box of `look`, keyed `key`.
  Gtk::Image& icon(const std::string& key, const std::string& look, int size = 32) {
    auto box = std::make_unique<Gtk::EventBox>();
    box->get_style_context()->add_class(look);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_DND);
    image->set_pixel_size(size);
    ui::setKey(*image, key);
    box->add(*image);
    column_.pack_start(*box, Gtk::PACK_SHRINK);
    kept_.push_back(std::move(box));
    return *image;
  }

  void show() {
    page_.get_style_context()->add_class("page");
    page_.add(column_);
    window_.show(page_);
    pumpFrame(window_.window());
  }

  TestWindow window_;
  Gtk::EventBox page_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::vector<std::unique_ptr<Gtk::Widget>> kept_;
  ScreenStyleSheet style_;
};

TEST_F(LookFaultsTest, AMarkNeedsThreeToOneAndAnIconMustShowItsColour) {
  icon("pale", "pale");
  icon("dark", "dark");
  icon("pale-disabled", "pale").set_sensitive(false);
  icon("hairline", "hairline", 24);
  icon("see-through", "see-through");  // half-transparent black by design: grey, but solid
  Gtk::Switch faint;
  faint.get_style_context()->add_class("faint");
  faint.set_halign(Gtk::ALIGN_START);
  ui::setKey(faint, "faint-switch");
  column_.pack_start(faint, Gtk::PACK_SHRINK);
  show();

  const std::vector<LookFault> found = findFaintMarks(window_.window());
  EXPECT_EQ(whereOf(found), (std::vector<std::string>{"faint-switch", "hairline", "pale"}));
  for (const LookFault& fault : found) {
    EXPECT_EQ(fault.kind, LookFault::Kind::faintMark);
    if (fault.where == "pale") {
      EXPECT_EQ(told(fault), "The icon \"go-next-symbolic\" (pale) is drawn #CCCCCC on #FFFFFF: 1.61:1, needs 3:1");
    } else if (fault.where == "hairline") {
      // Black, but no pixel of it is: every stroke is thinner than a pixel.
      EXPECT_EQ(fault.meant, 0xFF000000u);
      EXPECT_NE(told(fault).find("too thin to show its colour #000000"), std::string::npos) << told(fault);
    } else {
      EXPECT_EQ(fault.what, "switch");
    }
  }
}

// A mark is judged where it shows: one that its list has scrolled out of view is not drawn
// where it would lie (under what follows the list), and is judged once scrolled into view.
TEST_F(LookFaultsTest, AMarkIsJudgedOnlyWhereItsScrolledAreaShowsIt) {
  Gtk::ScrolledWindow scroller;
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller.set_size_request(-1, 80);
  Gtk::Box inner{Gtk::ORIENTATION_VERTICAL};
  auto mark = [&](const std::string& key, const std::string& look) {
    auto* box = Gtk::make_managed<Gtk::EventBox>();
    box->get_style_context()->add_class(look);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_DND);
    image->set_pixel_size(32);
    ui::setKey(*image, key);
    box->add(*image);
    inner.pack_start(*box, Gtk::PACK_SHRINK);
  };
  mark("seen", "dark");
  Gtk::Box gap;
  gap.set_size_request(-1, 300);
  inner.pack_start(gap, Gtk::PACK_SHRINK);
  mark("away", "pale");
  scroller.add(inner);
  column_.pack_start(scroller, Gtk::PACK_SHRINK);
  Gtk::Label below("What follows the list");
  column_.pack_start(below, Gtk::PACK_SHRINK);
  show();
  EXPECT_EQ(whereOf(findFaintMarks(window_.window())), std::vector<std::string>{}) << "the pale mark is out of view";

  Glib::RefPtr<Gtk::Adjustment> along = scroller.get_vadjustment();
  along->set_value(along->get_upper() - along->get_page_size());
  pumpFrame(window_.window());
  EXPECT_EQ(whereOf(findFaintMarks(window_.window())), std::vector<std::string>{"away"});
}

TEST_F(LookFaultsTest, TextThatRunsOutOfItsPlaceOrUnderAnotherWidgetIsLost) {
  // Cut off: a pane narrower than its label's line, which the pane's window clips.
  Gtk::Paned split(Gtk::ORIENTATION_HORIZONTAL);
  Gtk::Label cut("A title far too long for its narrow pane");
  ui::setKey(cut, "cut");
  cut.set_xalign(0);
  Gtk::Box rest;
  split.pack1(cut, false, true);
  split.pack2(rest, true, true);
  split.set_position(120);
  split.set_margin_start(150);
  column_.pack_start(split, Gtk::PACK_SHRINK);
  // Covered: a dark card over the end of a line.
  Gtk::Overlay overlay;
  Gtk::Label covered("Psalms of ascent, sung on the way up");
  covered.set_xalign(0);
  ui::setKey(covered, "covered");
  overlay.add(covered);
  Gtk::EventBox card;
  card.get_style_context()->add_class("card");
  card.set_size_request(90, -1);
  card.set_halign(Gtk::ALIGN_END);
  ui::setKey(card, "card");
  overlay.add_overlay(card);
  column_.pack_start(overlay, Gtk::PACK_SHRINK);
  // Neither: a line half scrolled out of its list, and one wholly under a card.
  Gtk::ScrolledWindow scroller;
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller.set_size_request(-1, 60);
  Gtk::Box rows(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box spacer;
  spacer.set_size_request(-1, 50);
  Gtk::Label scrolled("Half of this row is scrolled below the list");
  ui::setKey(scrolled, "scrolled");
  Gtk::Box below;
  below.set_size_request(-1, 200);
  rows.pack_start(spacer, Gtk::PACK_SHRINK);
  rows.pack_start(scrolled, Gtk::PACK_SHRINK);
  rows.pack_start(below, Gtk::PACK_SHRINK);
  scroller.add(rows);
  column_.pack_start(scroller, Gtk::PACK_SHRINK);
  Gtk::Overlay under;
  Gtk::Label hidden("Beneath the sheet");
  ui::setKey(hidden, "hidden");
  under.add(hidden);
  Gtk::EventBox sheet;
  sheet.get_style_context()->add_class("card");
  under.add_overlay(sheet);
  column_.pack_start(under, Gtk::PACK_SHRINK);
  // Nor a line that reaches the screen through a picture of it.
  SnapshotBox snapshot;
  snapshot.set_visible_window(false);
  Gtk::Label pictured("Shown in part through a picture of it");
  ui::setKey(pictured, "pictured");
  snapshot.add(pictured);
  column_.pack_start(snapshot, Gtk::PACK_SHRINK);
  show();

  const std::vector<LookFault> found = findCutOrCoveredText(window_.window());
  ASSERT_EQ(whereOf(found), (std::vector<std::string>{"covered", "cut"}));
  for (const LookFault& fault : found) {
    if (fault.where == "cut") {
      EXPECT_EQ(fault.kind, LookFault::Kind::cutText);
      EXPECT_GT(fault.lost * 3, fault.inked) << "most of the line lies beyond 120 px";
      EXPECT_EQ(told(fault).rfind("\"A title far too long for its narrow pane\" (cut) is cut off: ", 0), 0u) << told(fault);
    } else {
      EXPECT_EQ(fault.kind, LookFault::Kind::coveredText);
      EXPECT_EQ(fault.under, "card");
      EXPECT_LT(fault.lost, fault.inked);
      EXPECT_NE(told(fault).find("is covered: "), std::string::npos);
      EXPECT_NE(told(fault).find(", card is drawn there"), std::string::npos) << told(fault);
    }
  }
}

// A scrolled area hides what it has scrolled away only from those who do not scroll: a line
// half under an edge it scrolls across is there for the user, one under an edge it never
// scrolls across (a list that only scrolls up and down, squeezed narrower than its line) is
// cut, and so is the end of a line that pokes out past the end of what a list scrolls to.
TEST_F(LookFaultsTest, TextIsLostUnderAScrollersEdgeOnlyWhereScrollingCannotBringItIntoView) {
  const struct {
    const char* key;
    Gtk::PolicyType across;
    bool lost;
  } edges[] = {{"never-across", Gtk::POLICY_NEVER, true},
               {"scrolls-across", Gtk::POLICY_AUTOMATIC, false},
               {"wheel-across", Gtk::POLICY_EXTERNAL, false}};
  std::vector<std::unique_ptr<SqueezedScroller>> scrollers;
  for (const auto& edge : edges) {
    // Half of the line lies beyond the scroller's right edge.
    auto scroller = std::make_unique<SqueezedScroller>();
    scroller->set_policy(edge.across, Gtk::POLICY_AUTOMATIC);
    scroller->set_size_request(150, -1);
    scroller->set_halign(Gtk::ALIGN_START);
    auto* line = Gtk::make_managed<Gtk::Label>("A long line of the list, wider than it");
    line->set_xalign(0);
    ui::setKey(*line, edge.key);
    scroller->add(*line);
    column_.pack_start(*scroller, Gtk::PACK_SHRINK);
    scrollers.push_back(std::move(scroller));
  }

  // A list scrolled to its end, 60 px tall over 100 px of rows: a row wholly below the fold at
  // first, and a line that pokes 10 px out past the rows' end, which no scroll shows.
  Gtk::ScrolledWindow list;
  list.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  list.set_size_request(-1, 60);
  Gtk::Overlay rows;
  Gtk::Box height;
  height.set_size_request(-1, 100);
  rows.add(height);
  Gtk::Label folded("Below the fold");
  folded.set_halign(Gtk::ALIGN_START);
  ui::setKey(folded, "below-fold");
  Gtk::Label poking("Poking out past the end of the rows");
  poking.set_halign(Gtk::ALIGN_START);
  ui::setKey(poking, "past-the-end");
  rows.add_overlay(folded);
  rows.add_overlay(poking);
  rows.signal_get_child_position().connect(
      [&](Gtk::Widget* child, Gdk::Rectangle& place) {
        int minimum = 0, natural = 0, naturalHeight = 0;
        child->get_preferred_width(minimum, natural);
        child->get_preferred_height(minimum, naturalHeight);
        place = Gdk::Rectangle(0, child == &folded ? 70 : 100 - naturalHeight / 2, natural, naturalHeight);
        return true;
      },
      false);
  list.add(rows);
  column_.pack_start(list, Gtk::PACK_SHRINK);
  show();

  std::vector<std::string> lost;
  for (const auto& edge : edges) {
    if (edge.lost) lost.push_back(edge.key);
  }
  // At the top none of the line past the end shows yet, and a line none of which shows is not
  // taken for one cut off.
  EXPECT_EQ(whereOf(findCutOrCoveredText(window_.window())), lost);

  Glib::RefPtr<Gtk::Adjustment> scrolled = list.get_vadjustment();
  ASSERT_GT(scrolled->get_upper() - scrolled->get_page_size(), 30) << "the rows must scroll";
  scrolled->set_value(scrolled->get_upper() - scrolled->get_page_size());
  pumpFrame(window_.window());
  lost.push_back("past-the-end");
  const std::vector<LookFault> found = findCutOrCoveredText(window_.window());
  EXPECT_EQ(whereOf(found), lost);
  for (const LookFault& fault : found) {
    EXPECT_EQ(fault.kind, LookFault::Kind::cutText) << told(fault);
    EXPECT_LT(fault.lost, fault.inked) << told(fault);
  }
}

// A snack bar passes over the page for its few seconds: what it covers then is not covered text.
TEST_F(LookFaultsTest, ASnackBarOverTheTextIsNoCover) {
  Gtk::Box spacer;
  spacer.set_size_request(-1, 640);
  column_.pack_start(spacer, Gtk::PACK_SHRINK);
  Gtk::Label last("The last row of the list, at the foot of the window");
  ui::setKey(last, "last");
  column_.pack_start(last, Gtk::PACK_SHRINK);
  show();
  window_.host().showSnackBar({.message = "Saved.", .duration = std::chrono::seconds(60)});
  ASSERT_TRUE(pumpUntil([&] { return window_.host().currentSnackBar() != nullptr; }, "the snack bar"));
  pumpFrame(window_.window());
  EXPECT_TRUE(findCutOrCoveredText(window_.window()).empty());
  window_.host().clearSnackBars();
}

TEST_F(LookFaultsTest, AButtonInGtksOwnLookIsFoundAndAThemedOneIsNot) {
  Gtk::Button bare("Retry");
  ui::setKey(bare, "bare");
  Gtk::Button bareDisabled("Later");
  bareDisabled.set_sensitive(false);
  ui::setKey(bareDisabled, "bare-disabled");
  Gtk::Button themed("Save");
  themed.get_style_context()->add_class("themed");
  ui::setKey(themed, "themed");
  Gtk::CheckButton check("Remind me");
  ui::setKey(check, "check");
  for (Gtk::Widget* widget : std::initializer_list<Gtk::Widget*>{&bare, &bareDisabled, &themed, &check}) {
    widget->set_halign(Gtk::ALIGN_START);
    column_.pack_start(*widget, Gtk::PACK_SHRINK);
  }
  show();

  const std::vector<LookFault> found = findDefaultButtons(window_.window());
  EXPECT_EQ(whereOf(found), (std::vector<std::string>{"bare", "bare-disabled"}));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(told(found[0]), "The button \"Retry\" (bare) is drawn in GTK's default look, not the theme's");

  // Under a modal barrier the page is not judged; the modal entry is.
  Gtk::Button modal("Keep");
  ui::setKey(modal, "modal");
  window_.host().addModal(modal);
  modal.show();
  pumpFrame(window_.window());
  EXPECT_EQ(whereOf(findDefaultButtons(window_.window())), std::vector<std::string>{"modal"});
  window_.host().removeModal(modal);
  EXPECT_EQ(findLookFaults(window_.window()).size(), 2u);
}

// A field's text view that lets the field's own frame through is not a box; one that paints a
// background of its own is, and so is it found; a view the toolkit frames itself (a scrolled
// window with its shadow) is the toolkit's own field and left alone.
TEST_F(LookFaultsTest, AFieldsTextViewThatPaintsABoxOverTheFieldIsFound) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(
      "textview.diro-field, textview.diro-field text { background-image: none; background-color: transparent; }\n"
      "textview.diro-field.boxed, textview.diro-field.boxed text { background-color: #F4F4F4; }\n");
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider, GTK_STYLE_PROVIDER_PRIORITY_USER);
  const struct {
    const char* key;
    bool boxed;
    Gtk::ShadowType shadow;
  } cases[] = {{"through", false, Gtk::SHADOW_NONE}, {"boxed", true, Gtk::SHADOW_NONE}, {"toolkit", true, Gtk::SHADOW_IN}};
  std::vector<std::unique_ptr<Gtk::ScrolledWindow>> scrollers;
  for (const auto& c : cases) {
    auto scroller = std::make_unique<Gtk::ScrolledWindow>();
    scroller->set_shadow_type(c.shadow);
    scroller->set_size_request(200, 60);
    auto* view = Gtk::make_managed<Gtk::TextView>();
    view->get_buffer()->set_text("Some words");
    view->set_left_margin(8);
    view->set_top_margin(6);
    view->get_style_context()->add_class("diro-field");
    if (c.boxed) view->get_style_context()->add_class("boxed");
    ui::setKey(*view, c.key);
    scroller->add(*view);
    column_.pack_start(*scroller, Gtk::PACK_SHRINK);
    scrollers.push_back(std::move(scroller));
  }
  show();
  const std::vector<LookFault> found = findBoxedFields(window_.window());
  Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider);
  EXPECT_EQ(whereOf(found), std::vector<std::string>{"boxed"});
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(told(found[0]), "The multi-line field (boxed) paints a square box of its own over the field's fill and outline");
}

TEST(LookFaultsOffScreen, RefusesAWidgetThatIsNotShown) {
  Gtk::Label loose("Loose");
  EXPECT_THROW(findLookFaults(loose), ScreenTestFailure);
}

}  // namespace
}  // namespace diro::testing
