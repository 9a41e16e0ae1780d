#pragma once

// The page on which the user runs the nine-phase report pipeline for one program (Boost 3D,
// App 3D or a ministry needs report). BEGIN starts the run through the bundle's run slot; the
// page shows the progress phase by phase and saves every phase and the master report to the
// productivity notebook while the run goes on (a failed save stops the run before the next
// phase); afterwards any phase and the master report can be copied or saved again.
//
// A run that is going on when the page closes runs to its end: the pipeline and its notebook
// saves go on, only the page is no longer updated.

#include <diro/boost/boost_pipeline.h>
#include <diro/boost/native_adapters.h>
#include <diro/boost/productivity_notebook.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::boost {

class NativePage;

struct ReportPipelineConfig {
  // "boost-3d", "ministry" or "app-3d".
  std::string programId;
  std::string title;
  std::string prompt;
  std::vector<DiroNativePipelinePhase> phases;
  std::string masterTitle;
  // None: the program's standard sentence.
  std::optional<std::string> information;
};

struct DiroNativeReportPipelineOptions {
  ReportPipelineConfig config;
  std::function<void()> onBack;
  std::function<void()> onHome;
  DiroNativeBoostMissionInputAdapters adapters;
  // None: the page opens the notebook on the device itself, once.
  std::optional<DiroProductivityNotebookStore> notebook;
};

class DiroNativeReportPipeline : public Gtk::Box {
 public:
  explicit DiroNativeReportPipeline(DiroNativeReportPipelineOptions options);
  ~DiroNativeReportPipeline() override;

  const ReportPipelineConfig& config() const { return config_; }

  // What a run shares with the notebook saves it makes, which outlive the page.
  struct Run;

 private:
  void showState();
  void begin();
  platform::Task<void> run(std::string request);
  void phaseComplete(const std::string& phaseId, const std::string& report);
  void phaseSaved(const std::string& phaseId);
  void saveNotebookText(const std::string& title, const std::string& text);
  platform::Task<void> saveText(std::string title, std::string text);
  void savePhase(const DiroNativePipelinePhase& phase, const std::string& report);
  void saveMaster();
  void copy(const std::string& title, const std::string& text);
  void openNotebook();
  std::optional<std::string> reportOf(const std::string& phaseId) const;

  ReportPipelineConfig config_;
  DiroNativeReportPipelineOptions options_;
  std::optional<DiroProductivityNotebookStore> notebook_;

  platform::TextEditingController input_;
  bool phasesShown_ = true;
  bool busy_ = false;
  std::optional<std::string> status_;
  std::optional<DiroNativeReportOutput> output_;
  std::vector<std::pair<std::string, std::string>> progress_;
  std::optional<std::string> runRequest_;

  NativePage* page_ = nullptr;
  platform::Lifetime lifetime_;
};

// The ministry needs report under a title: the numbered phases and the "Master Ministry Report".
ReportPipelineConfig ministryReportConfig(std::string title, std::optional<std::string> information);

}  // namespace diro::boost
