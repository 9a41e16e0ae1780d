#pragma once

// What every finance screen is framed with: the app's wordmark, the body frame that puts a
// page on the dashboard backdrop on a tablet, and the phone scaffold around a finance page
// (its home button closes every page above the navigator's first, back closes this one).
//
//   auto frame = zuVaderezuzPageFrame(std::move(list));   // scaffold > tablet body > list
//   header.pack_start(*Gtk::make_managed<ZuVaderezuzWordmark>("diro-headline-medium"));

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/ui/subtree_theme.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>

namespace diro::finance {

// "wi-fi" in the palette's action colour joined to "nancial" in its ink colour (#FF6464 and
// #F4C95D without a presentation), read out as "zu-vaderezuz".
class ZuVaderezuzWordmark : public Gtk::Label {
 public:
  // `styleClass` is one of the theme's text styles; without one the text is 19 px, weight 600.
  explicit ZuVaderezuzWordmark(std::string styleClass = {});

  static constexpr ui::Argb kFirstColor = 0xFFFF6464;
  static constexpr ui::Argb kSecondColor = 0xFFF4C95D;

 private:
  void restyle();
  std::string styleClass_;
  dashboard::DiroDashMaterialWatch watch_;
};

// The body frame of a finance page. On a tablet (a presentation in scope and a screen at least
// 760 wide) the child sits on the dashboard backdrop with 12 pixels at either side; otherwise
// it shows alone. The child is kept across the switch (text, scroll and focus survive). Under
// a presentation, cards below take the palette's panel colour.
class FinancialTabletBody : public Gtk::Box {
 public:
  explicit FinancialTabletBody(std::unique_ptr<Gtk::Widget> child);
  ~FinancialTabletBody() override;

  bool tabletForm() const { return chrome_.tablet(); }
  Gtk::Widget& child() { return chrome_.child(); }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void scheduleFollow();
  void follow();
  ui::SubtreeTheme theme_;
  std::shared_ptr<const ui::ThemeData> base_;
  dashboard::DiroDashResponsiveChrome chrome_;
  sigc::connection pendingSwitch_;
  dashboard::DiroDashMaterialWatch watch_;
};

// The phone scaffold of the finance pages ("DIRO Home") around `body`.
std::unique_ptr<Gtk::Widget> zuVaderezuzScaffold(std::unique_ptr<Gtk::Widget> body);
// The finance page frame: the scaffold around the tablet body around `body`.
std::unique_ptr<Gtk::Widget> zuVaderezuzPageFrame(std::unique_ptr<Gtk::Widget> body);

}  // namespace diro::finance
