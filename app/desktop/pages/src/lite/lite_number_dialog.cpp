/*
 * Shows a modal box in which a phone number is searched for and claimed, and hands the claimed
 * profile back to the awaiting caller. Clicks go to the LiteNumberChooser; its changes come back
 * through refreshSoon_, and refresh() then rebuilds the slots from busy(), notice() and search().
 * A claim or a cancel ends in close(), which closes the route with or without a profile. The
 * context widget, the phone service and the area code controller are held by reference and must
 * outlive the dialog.
 */
#include "lite/lite_number_dialog.h"

#include "lite/lite_views.h"

#include <diro/page_services/area_code_field.h>
#include <diro/ui/dialog.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/route.h>

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

namespace diro::desktop::lite {
namespace {

// The fixed frame is built once in the constructor; findSlot_, noticeSlot_, results_ and
// cancelSlot_ are emptied and filled again on each refresh(). The chooser's changes ask
// refreshSoon_ and do not call refresh() directly, since a change can start inside the click of a
// button that refresh() would clear away.
class NumberDialog : public Gtk::Box {
 public:
  NumberDialog(const Gtk::Widget& context, sound::DiroPhoneService& phone, platform::TextEditingController& areaCode)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        context_(context),
        areaCode_(areaCode),
        chooser_(phone, areaCode, [this] { refreshSoon_.ask(); },
                 [this](std::optional<sound::DiroPhoneProfile> profile) { close(std::move(profile)); }),
        field_([this](const std::string&) { chooser_.find(); }) {
    const LiteColours c = liteColours(context);
    set_size_request(320, -1);
    ui::setOwnLook(*this, liteBoxLook(c.palette ? c.surface : (c.awake ? 0xFF0C2C28 : 0xFF0C1A2C), c.border,
                                      c.largeRadius, 20));
    Gtk::Label& title = liteLabel("Choose your DIRO number", liteTextLook(19, 700, c.ink), true);
    title.set_xalign(0);
    pack_start(title, Gtk::PACK_SHRINK);
    // The field keeps its own text: the desktop's area code is copied in and follows it.
    field_.field().controller().setText(areaCode.text());
    // Listening starts after the text was copied in, so that copy is not written back. The chooser
    // reads areaCode_ and not this field, so edits have to be mirrored for a search to use what
    // was typed.
    following_ = field_.field().controller().listen([this] { areaCode_.setText(field_.field().controller().text()); });
    pack_start(field_, Gtk::PACK_SHRINK);
    pack_start(findSlot_, Gtk::PACK_SHRINK);
    pack_start(noticeSlot_, Gtk::PACK_SHRINK);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // The list grows with its rows up to 320 pixels and scrolls beyond that, so a short result
    // leaves no large empty area.
    scroller_.set_propagate_natural_height(true);
    scroller_.set_max_content_height(320);
    scroller_.add(results_);
    dragUnfocus_ = ui::unfocusOnDrag(scroller_);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(cancelSlot_, Gtk::PACK_SHRINK);
    refresh();
    show_all();
  }
  // Ends the lifetime before the members go, so a search or claim still awaiting its reply finds
  // its ticket void and leaves the destroyed chooser alone.
  ~NumberDialog() override { chooser_.closed(); }

  // Registers the check that refuses a back while the chooser is busy. A widget can be mapped more
  // than once, so guarded_ keeps it to one registration; without a route nothing is marked and the
  // next map tries again.
  void guard() {
    if (guarded_ || !ui::Route::maybeOf(*this)) return;
    guarded_ = true;
    guard_ = ui::Route::maybeOf(*this)->addWillPop([this] { return !chooser_.busy(); });
  }

 protected:
  // The guard waits for mapping because the box is constructed before showDialog receives it, when
  // it has no route around it yet.
  void on_map() override {
    Gtk::Box::on_map();
    guard();
  }

 private:
  void close(std::optional<sound::DiroPhoneProfile> profile) {
    ui::Route* route = ui::Route::maybeOf(*this);
    if (!route) return;
    if (profile) {
      // The std::any must hold exactly a DiroPhoneProfile, the type showNumberDialog reads from
      // the route's result.
      route->close(std::any(*profile));
    } else {
      route->close();
    }
  }

  void refresh() {
    const LiteColours c = liteColours(context_);
    const bool busy = chooser_.busy();
    clearBox(findSlot_);
    // While busy the button gets an empty handler and another label; the chooser's own busy check
    // covers a submit from the area code field.
    Gtk::Button& find = liteButton(context_, "diro-phone-find-numbers", "search", busy ? "SEARCHING\u2026" : "FIND NUMBERS",
                                   true, busy ? std::function<void()>() : [this] { chooser_.find(); });
    find.set_size_request(-1, 52);
    findSlot_.pack_start(find, Gtk::PACK_SHRINK);
    clearBox(noticeSlot_);
    if (chooser_.notice()) noticeSlot_.pack_start(inlineNotice(context_, *chooser_.notice(), c.accent), Gtk::PACK_SHRINK);
    clearBox(results_);
    // The hint stands only until a first search succeeds. A search that found nothing leaves this
    // list empty and is explained by the notice above, and a failed one keeps the earlier rows.
    if (!chooser_.search()) {
      Gtk::Label& hint = liteLabel("Enter the area code you want. You choose the number.",
                                   liteTextLook(13, 400, c.muted), true);
      hint.set_justify(Gtk::JUSTIFY_CENTER);
      results_.pack_start(hint, Gtk::PACK_SHRINK);
    } else {
      // Separators go between rows only: three numbers get two.
      bool first = true;
      for (const sound::DiroPhoneNumber& number : chooser_.search()->numbers) {
        if (!first) results_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
        first = false;
        results_.pack_start(numberRow(number, busy), Gtk::PACK_SHRINK);
      }
    }
    clearBox(cancelSlot_);
    Gtk::Button& cancel = liteButton(context_, "diro-phone-cancel", "", "CANCEL", false,
                                     busy ? std::function<void()>() : [this] { chooser_.cancel(); });
    cancelSlot_.pack_start(cancel, Gtk::PACK_SHRINK);
    show_all();
  }

  Gtk::Widget& numberRow(const sound::DiroPhoneNumber& number, bool busy) {
    const LiteColours c = liteColours(context_);
    auto* row = Gtk::make_managed<Gtk::Button>();
    ui::setKey(*row, "diro-phone-number-" + number.phoneNumber);
    ui::setOwnLook(*row, liteBoxLook(0x00000000, std::nullopt, c.radius, 8));
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    // Falls back to the raw number when there is no display form; the "tnum" feature gives digits
    // equal widths, so they line up from row to row.
    Gtk::Label& shown = liteLabel(number.displayNumber.empty() ? number.phoneNumber : number.displayNumber,
                                  liteTextLook(15, 600, c.ink) + " font-feature-settings: \"tnum\";");
    shown.set_xalign(0);
    texts->pack_start(shown, Gtk::PACK_SHRINK);
    if (!number.location().empty()) {
      Gtk::Label& place = liteLabel(number.location(), liteTextLook(12, 400, c.muted));
      place.set_xalign(0);
      texts->pack_start(place, Gtk::PACK_SHRINK);
    }
    line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    line->pack_end(liteIcon("add", 20, c.accent), Gtk::PACK_SHRINK);
    row->add(*line);
    row->set_sensitive(!busy);
    // The handler holds its own copy of the number, because the reference points into the search
    // result, which a later search replaces.
    row->signal_clicked().connect([this, number] { chooser_.claim(number); });
    return *row;
  }

  const Gtk::Widget& context_;
  platform::TextEditingController& areaCode_;
  LiteNumberChooser chooser_;
  page_services::DiroAreaCodeField field_;
  Gtk::Box findSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box noticeSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::ScrolledWindow scroller_;
  Gtk::Box results_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box cancelSlot_{Gtk::ORIENTATION_VERTICAL};
  platform::Subscription following_;
  platform::Subscription dragUnfocus_;
  platform::Subscription guard_;
  bool guarded_ = false;
  // Declared last and so destroyed first: no rebuild can be asked for once the slots and the
  // chooser start to go.
  ui::RebuildSoon refreshSoon_{[this] { refresh(); }};
};

}  // namespace

// The references are used by the dialog for as long as it is open, so the caller has to keep them
// alive until this task completes. The result is empty when the dialog was cancelled.
platform::Task<std::optional<sound::DiroPhoneProfile>> showNumberDialog(const Gtk::Widget& context,
                                                                        sound::DiroPhoneService& phone,
                                                                        platform::TextEditingController& areaCode) {
  ui::DialogOptions options;
  options.key = "diro-phone-number-dialog";
  options.barrierDismissible = false;
  const ui::RouteResult result = ui::showDialog(context, std::make_unique<NumberDialog>(context, phone, areaCode),
                                                std::move(options));
  auto awaiting = result.as<sound::DiroPhoneProfile>();
  std::optional<sound::DiroPhoneProfile> chosen = co_await awaiting;
  co_return chosen;
}

}  // namespace diro::desktop::lite
