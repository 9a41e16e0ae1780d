#pragma once

// The lesson screen's two dialogs: the choice of a reading length for a video, and About.

#include "tube_text_styles.h"
#include "tube_views.h"

#include <diro/media/youtube_video.h>
#include <diro/ui/route_result.h>

namespace diro::media {

// Completes with "short" or "long", or with nothing when the user cancels or taps outside.
ui::RouteResult showTubeReadingDialog(const Gtk::Widget& context, const TubeLook& look, const DiroYoutubeVideo& video);

// What OstrelTube is, with the two study articles (the dialog stays open while one opens).
ui::RouteResult showTubeAboutDialog(const Gtk::Widget& context, const TubeLook& look, TubeAction openRetrievalStudy,
                                    TubeAction openSpacingStudy);

}  // namespace diro::media
