#pragma once

// DiroNativeProfilePage: the profile program ("Identity"). The signed-in user edits the four
// texts of the shared community profile (name, temple name, public handle, a short
// introduction) and saves them, and sees four temple statistics: Rings, reward level, offering
// level and a temperature that falls back to today's active time on the device.
//
// The home opens it with every adapter; the personal program registry with none, and then it
// edits nothing remotely: no refresh button, no load, a disabled save, and every statistic
// reads "Not available". The page keeps no file or preference of its own.
//
// A load puts the document's texts only into the fields the user has not edited since the last
// load; one status sentence at a time; a load or save that ends after the page closed changes
// nothing.

#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/programs/profile_values.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
struct DescribedRow;
}

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;
struct ProgramLook;

// What the home hands the profile page; an empty slot is a connection it does not have.
struct DiroNativeProfileAdapters {
  // The profile document as a map (the home: DiroOnlineAdapter::loadPersonalStats).
  std::function<platform::Task<platform::Json>()> load;
  // Saves name, temple name, handle and about text, in this order (the home:
  // DiroOnlineAdapter::savePersonalProfile).
  std::function<platform::Task<void>(std::string, std::string, std::string, std::string)> save;
  // Whole milliseconds of active use since local midnight, or nothing (the home: the daily
  // activity reporter's DiroUsageTimeline::todayMilliseconds).
  std::function<std::optional<std::int64_t>()> todayActiveMilliseconds;
  // Tells when the activity figures change (the home: its DiroDailyActivityReporter, which
  // also ticks every second while the day's active time grows). Must outlive the page.
  platform::Listenable* activity = nullptr;
  // {"ringCount", "rewardLevel"} of the reporter's daily reward progress, or an empty map
  // while it has none.
  std::function<platform::Json()> rewardStats;
};

class DiroNativeProfilePage : public Gtk::Box {
 public:
  static constexpr const char* kRefreshFailed = "Profile could not refresh. Your edits are kept.";
  static constexpr const char* kNameRequired = "Enter your name before saving.";
  static constexpr const char* kSaved = "Shared profile saved.";
  static constexpr const char* kSaveUnconfirmed = "Profile save was not confirmed.";

  DiroNativeProfilePage(std::function<void()> onBack, std::function<void()> onHome,
                        DiroNativeProfileAdapters adapters = {});
  ~DiroNativeProfilePage() override;

 private:
  void describe();
  std::vector<ui::DescribedRow> rows();
  std::unique_ptr<Gtk::Widget> fieldSection(std::size_t field, const std::string& title);
  std::unique_ptr<Gtk::Widget> stats(const ProgramLook& look, const std::vector<std::string>& figures);
  std::vector<std::string> figures() const;
  void showFigures();
  void showHeldFigures();
  void load();
  platform::Task<void> loadStats();
  platform::Task<void> save();

  DiroNativeProfileAdapters adapters_;
  std::array<platform::TextEditingController, 4> fields_;
  std::optional<platform::Json> loaded_;
  DiroProfileTexts lastLoaded_;
  std::optional<std::string> status_;
  bool loading_ = false;
  bool saving_ = false;
  platform::Subscription activity_;
  // A figure changed while its tile lay out of the list's view: shown once it comes into it.
  bool figuresHeld_ = false;
  sigc::connection listLaidOut_;
  Gtk::Button* refresh_ = nullptr;
  ProgramList* list_ = nullptr;
  // Declared after the fields it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::programs
