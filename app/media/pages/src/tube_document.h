#pragma once

// The lesson document as rows of the lesson screen's list, all on one card: the kicker, the
// title, the save control, the introduction, the sections (quote sections after the recall
// questions), the takeaways, the recall questions and the source block. The title, the
// introduction, the headings and the bullet items are selectable pieces that share the
// document's selection owner.

#include "tube_rows.h"
#include "tube_selectable_text.h"
#include "tube_text_styles.h"

#include <diro/media/ostrel_tube_client.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::media {

struct TubeDocumentView {
  std::shared_ptr<const DiroOstrelTubeLesson> lesson;
  std::shared_ptr<TubeSelectionGroup> group;
  TubeLook look;
  std::optional<int> maxWidth;
  bool saved = false;
  bool saveEnabled = false;
  // The screen's save and source actions; the press sound follows when they end.
  std::function<platform::Task<void>()> save;
  std::function<platform::Task<void>()> openSource;
};

// The document's rows, keyed by the group's scope and their indexes.
std::vector<ui::DescribedRow> tubeDocumentRows(TubeDocumentView view);

// The rows of one section: its heading, then a bullet row per bullet.
std::vector<TubeBuild> tubeSectionBuilders(const DiroOstrelTubeSection& section,
                                           const std::shared_ptr<const TubeDocumentView>& view);
// "•  " and the item beside it, selectable.
std::unique_ptr<Gtk::Widget> tubeBullet(const std::string& text, const TubeDocumentView& view);

}  // namespace diro::media
