#pragma once

// DiroSimpleCalendar: the Calendar app. A scrolling month with six appointment slots on every
// day, a day view with the day's six slots as cards, and an editor for one appointment, on the
// device calendar file; with the home's inbox and calendar model also the online month, its
// import and sharing (CalendarPageModel does the work, this page shows it).
//
//   auto* page = Gtk::make_managed<DiroSimpleCalendar>(DiroSimpleCalendar::Options{
//       .onBack = [&] { navigator.pop(); }, .collaboration = collaboration});
//
// The system back goes one view back (editor, day, month) and only leaves from the month.

#include <diro/vuruza/pages/calendar_page_model.h>

#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/signal.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/color.h>
#include <diro/ui/media_query.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>

namespace diro::vuruza {

class DiroSimpleCalendar : public Gtk::Box {
 public:
  struct Options {
    // Leaves the page from the month view; the host pops it.
    std::function<void()> onBack;
    std::shared_ptr<messenger::DiroSocialCollaboration> collaboration;
    const platform::Clock* clock = nullptr;
    const platform::DiroLocalTimeZone* zone = nullptr;
    const platform::ToolResolver* tools = nullptr;
    // The messenger's panel of one day's calendar messages and appointment requests, put first
    // in the day view when there is a collaboration; `onAccepted` reloads the online month.
    std::function<Gtk::Widget*(std::shared_ptr<messenger::DiroSocialCollaboration> collaboration,
                               std::chrono::year_month_day day, std::function<platform::Task<void>()> onAccepted)>
        dayRequests;
  };

  explicit DiroSimpleCalendar(Options options);
  ~DiroSimpleCalendar() override;

  CalendarPageModel& model() { return *model_; }
  // The messenger's day-requests panel calls it once an accepted request landed online.
  platform::Task<void> receivedAppointmentAccepted() { return model_->receivedAppointmentAccepted(); }

  // One view back, or leaves the page from the month view.
  void back();

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_map() override;

 private:
  std::unique_ptr<Gtk::Widget> buildPage();
  void rebuild();
  void rebuildBar();
  void buildMonth(Gtk::Box& column);
  unsigned firstScreenOfDays() const;
  void buildLaterDays(unsigned from);
  void buildMonthHead(Gtk::Box& column);
  std::string daysShown() const;
  int lateDaysGap() const;
  void buildDay(Gtk::Box& column);
  void buildEditor(Gtk::Box& column);
  Gtk::Widget& dayRow(std::chrono::year_month_day date, bool refined, bool awake);
  Gtk::Widget& slotButton(std::chrono::year_month_day date, int slot, bool refined, bool awake);
  Gtk::Widget& agendaCard(std::chrono::year_month_day date, int slot);
  Gtk::Widget& message(const std::string& text, const std::string& key);
  void scheduleTodayCenter();
  // Remembers the screen's size, insets and text scale; a change lays the month out again.
  void followScreenMetrics();
  double textScale() const;
  // What a build reads from the widgets above the page (the same in a window that only resizes).
  struct Place {
    bool tablet = false;
    double barWidth = 0;
    bool refined = false;
    bool awake = false;
    ui::Argb ink = 0, surface = 0, outline = 0, primary = 0, onSurface = 0;
    bool operator==(const Place&) const = default;
  };
  Place currentPlace() const;
  // Put in a window or moved: built for the new place when it differs from the one built for.
  void followPlace();
  void centerToday();
  void askToImport();
  void openSharing();
  platform::Task<void> runSharing();
  void showAbout();
  void guardRoute();

  std::unique_ptr<CalendarPageModel> model_;
  std::function<void()> onBack_;
  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration_;
  decltype(Options::dayRequests) dayRequests_;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  Gtk::Box* barSlot_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Box* column_ = nullptr;
  std::map<unsigned, Gtk::Widget*> dayRows_;
  // The month shown: the part above its days, the gap below them, and what the days show.
  Gtk::Box* monthHead_ = nullptr;
  Gtk::Widget* monthGap_ = nullptr;
  std::string monthDays_;
  // The days below the first screen of the month, built once it is painted.
  ui::ScheduledStep laterDays_;
  bool tablet_ = false;
  struct ScreenMetrics {
    double width, height;
    ui::SafeAreaInsets viewInsets;
    double textScale;
    bool operator==(const ScreenMetrics&) const = default;
  };
  std::optional<ScreenMetrics> lastMetrics_;
  std::optional<Place> builtFor_;
  platform::Subscription textSizeChanges_;
  double barWidth_ = -1;
  int centerAttempts_ = 0;
  // The editor's fields, made when the editor is first shown (a month only looked at never
  // builds their three fields) and kept while the page lives: they outlive the views that show
  // them, so what is typed stays.
  struct EditorFields {
    ui::TextField title;
    ui::TextField time;
    ui::MultilineTextField contingency;
  };
  EditorFields& editorFields();
  std::unique_ptr<EditorFields> editorFields_;
  platform::Subscription modelChanges_;
  platform::Subscription dragUnfocus_;
  platform::Subscription backGuard_;
  ui::Route* guardedRoute_ = nullptr;
  platform::Subscription anchoring_;
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
  ui::RebuildSoon centerSoon_{[this] { centerToday(); }, Glib::PRIORITY_DEFAULT_IDLE};
  platform::Lifetime lifetime_;
};

}  // namespace diro::vuruza
