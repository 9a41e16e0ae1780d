#pragma once

// The church app: the three sections' collections, a collection's recordings, and one
// recording at a time played by the system's media player (ffplay) as a child process that the
// screen owns. Every change of view ends playback; a play step that went stale (another play,
// a stop, a change of view, the screen gone) changes nothing, and a player that starts after
// its request went stale is terminated at once.

#include <diro/church/church_library.h>
#include <diro/platform/child_process.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
struct DiroDashPalette;
}

namespace diro::church {

class DiroChurchScreen : public Gtk::Box {
 public:
  static constexpr const char* kCouldNotOpen = "Audio could not open. Please try again.";
  static constexpr const char* kCouldNotPlay = "Audio could not play. Please try again.";
  static constexpr const char* kLoadFailed = "Church could not load. Check your connection and sign-in.";
  static constexpr const char* kEmpty = "No published items in this section yet.";

  // The path of the player executable.
  using AudioToolResolver = std::function<platform::Task<std::string>()>;

  struct Options {
    DiroChurchSection initialSection = DiroChurchSection::sacraments;
    // Where the list's animated scrolls take their frames; null: the window's frame clock.
    ui::FrameSource* frames = nullptr;
  };

  DiroChurchScreen(DiroChurchLibrary library, AudioToolResolver resolveAudioTool, Options options);
  ~DiroChurchScreen() override;

  // The descriptive line of `record` while `section` (and `openCollection`, if any) is shown.
  static std::string recordDescription(DiroChurchSection section, bool collectionOpen, const DiroChurchRecord& record,
                                       bool asCollection);

  DiroChurchSection section() const { return section_; }
  bool playing() const { return player_ != nullptr; }
  // Whether the wide layout is shown: a community palette above and a screen of 760 or more.
  bool wide() const { return wide_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  enum class ListStatus { loading, failed, ready };

  void select(DiroChurchSection section, std::optional<DiroChurchRecord> collection = std::nullopt);
  void load();
  platform::Task<void> loadRecords(std::uint64_t request);
  void play(const DiroChurchRecord& recording);
  platform::Task<void> runPlayer(DiroChurchRecord recording, std::uint64_t generation);
  void stop();
  void bringPanelIntoView(std::uint64_t generation);
  // Builds again what changed since the rows were last built: every row after a new list or a
  // change of layout, else the header and the rows whose selection changed, so the list keeps
  // its place.
  void refresh();
  void refreshAll();
  void applyLayout();

  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> buildHeader();
  // A card of the header (a dashboard surface when wide) packed into `header`; returns its
  // inside.
  Gtk::Box& panel(Gtk::Box& header, const std::string& key, Gtk::Orientation orientation);
  // A keyed line of the header, in the palette's ink when wide.
  Gtk::Label& headerLabel(const std::string& text, const char* styleClass, const std::string& key, bool muted = false);
  std::unique_ptr<Gtk::Widget> buildRecord(const DiroChurchRecord& record);
  // The palette the wide layout draws with (never null while wide).
  const dashboard::DiroDashPalette& palette() const;

  DiroChurchLibrary library_;
  AudioToolResolver resolveAudioTool_;
  DiroChurchSection section_;
  std::optional<DiroChurchRecord> openCollection_;
  ListStatus status_ = ListStatus::loading;
  std::vector<DiroChurchRecord> records_;
  std::uint64_t loadRequest_ = 0;

  std::shared_ptr<platform::ChildProcess> player_;
  std::optional<std::string> nowPlayingTitle_;
  std::optional<std::string> nowPlayingId_;
  bool opening_ = false;
  std::optional<std::string> audioMessage_;
  std::uint64_t playbackGeneration_ = 0;

  bool wide_ = false;
  bool allRowsStale_ = true;
  std::optional<std::string> shownPlayingId_;  // the selection the rows were built with
  Gtk::Label* title_ = nullptr;  // the app bar's
  ui::CountListModel rows_;
  ui::ListView* list_ = nullptr;  // the chrome's
  // The list on a phone, or centred on the dashboard backdrop; declared after the rows' model,
  // which the list needs while it goes.
  std::unique_ptr<dashboard::DiroDashResponsiveChrome> chrome_;
  ui::RebuildSoon refreshSoon_;
  ui::RebuildSoon layoutSoon_;
  ui::ScheduledStep panelScroll_;
  platform::Lifetime lifetime_;
};

// The app as the shell opens it: the screen with the system's ffplay.
std::unique_ptr<DiroChurchScreen> diroLiteChurch(DiroChurchLibrary library,
                                                 DiroChurchSection initialSection = DiroChurchSection::sacraments);

}  // namespace diro::church
