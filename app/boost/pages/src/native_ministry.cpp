/*
 * Fills a vertical box with one DiroNativeReportPipeline, set up by ministryReportConfig(); the
 * callbacks and adapters move straight into its options.
 */
#include <diro/boost/pages/native_ministry.h>

#include "native_report_pipeline.h"

#include <diro/ui/keys.h>

namespace diro::boost {

DiroNativeMinistry::DiroNativeMinistry(std::function<void()> onBack, std::function<void()> onHome,
                                       DiroNativeBoostMissionInputAdapters adapters)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto* report = Gtk::make_managed<DiroNativeReportPipeline>(
      DiroNativeReportPipelineOptions{.config = ministryReportConfig("ORVONIX MINISTRY", std::nullopt),
                                      .onBack = std::move(onBack),
                                      .onHome = std::move(onHome),
                                      .adapters = std::move(adapters)});
  // The key goes on the pipeline, not on the surrounding box, so a lookup by this key finds the
  // inner widget.
  ui::setKey(*report, "diro-native-ministry");
  pack_start(*report, Gtk::PACK_EXPAND_WIDGET);
  report->show();
}

}  // namespace diro::boost
