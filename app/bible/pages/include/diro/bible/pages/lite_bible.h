#pragma once

// The Lite Bible reader over DiroBibleRepository::shared(): DiroLiteBible (the shelf of the 66
// books, usable at once while the text loads behind it), DiroLiteBibleBook (one book's chapter
// grid) and DiroLiteBibleChapter (one chapter: a verse picker, the verse cards, PREVIOUS and
// NEXT). Each pushes the next on the nearest navigator with the shell's page route.
//
// Picking a verse selects its card and brings it to the middle of the list in steps after each
// frame: an estimated jump from the cards on screen, then closer, until it sits within half a
// pixel; a newer pick, a chapter change or any pointer going down on the list ends it.
//
// The reveal operation (the home's) is handed down to every verse card: a long press on the
// selected card asks it for the revelation of that verse and shows it under the verse.
//
//   navigator.push(dashboard::diroSpiritRoute(std::make_unique<DiroLiteBible>(reveal)));

#include <diro/bible/bible_repository.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class FrameSource;
class ListView;
class GridView;
class TextField;
template <class T>
class VectorListModel;
}  // namespace diro::ui

namespace diro::bible {

// Takes a verse's text and completes with its revelation, or fails.
using DiroBibleRevealOperation = std::function<platform::Task<std::string>(std::string)>;

namespace pages {
class BibleVerseCard;
}

class DiroLiteBible : public Gtk::Box {
 public:
  // `repository`: the shared one unless a test gives its own.
  explicit DiroLiteBible(DiroBibleRevealOperation reveal, DiroBibleRepository* repository = nullptr);
  ~DiroLiteBible() override;

  // The book names the filter lets through, in canonical order.
  std::vector<std::string> shownBooks() const;

 private:
  platform::Task<void> follow();
  void filter(const std::string& text);
  std::unique_ptr<Gtk::Widget> buildRow(const std::string& book);

  DiroBibleRepository& repository_;
  DiroBibleRevealOperation reveal_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* notice_ = nullptr;
  std::unique_ptr<ui::VectorListModel<std::string>> books_;
  platform::TextEditingController filterText_;
  platform::Lifetime lifetime_;
};

// The tile sizing of a chapter grid under a palette: tiles start at 64 and shrink one pixel at a
// time, never below what `labelExtent` (the larger side of the longest chapter label) needs + 16
// nor below 44, until every chapter fits `height`; 16 px kept on each side, 10 between tiles.
struct DiroBibleChapterGridSize {
  int columns = 1;
  int tileExtent = 64;
  bool operator==(const DiroBibleChapterGridSize&) const = default;
};
DiroBibleChapterGridSize dashBibleChapterGrid(double width, double height, int chapterCount, double labelExtent);

class DiroLiteBibleBook : public Gtk::Box {
 public:
  DiroLiteBibleBook(DiroBibleRepository& repository, std::string book, DiroBibleRevealOperation reveal);
  ~DiroLiteBibleBook() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  platform::Task<void> follow();
  void showGrid();
  void fitGrid();
  std::unique_ptr<Gtk::Widget> buildTile(int index);

  DiroBibleRepository& repository_;
  std::string book_;
  DiroBibleRevealOperation reveal_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ui::VectorListModel<int>> chapters_;
  ui::GridView* grid_ = nullptr;
  DiroBibleChapterGridSize size_;
  bool palette_ = false;
  ui::RebuildSoon fitSoon_{[this] { fitGrid(); }};
  platform::Lifetime lifetime_;
};

class DiroLiteBibleChapter : public Gtk::Box {
 public:
  // Opened from a loaded book screen. The positioning steps and the revelations' fades follow
  // `frames` (a test's manual frames), else the window's frame clock.
  DiroLiteBibleChapter(DiroBibleRepository& repository, std::string book, int chapter, DiroBibleRevealOperation reveal,
                       ui::FrameSource* frames = nullptr);
  ~DiroLiteBibleChapter() override;

  int chapter() const { return chapter_; }
  int selectedVerse() const { return selected_; }
  // Whether a positioning is still under way.
  bool positioning() const { return positioningGeneration_ == generation_ && positioningActive_; }

 private:
  void build();
  void changeChapter(int chapter);
  void selectVerse(int verse);
  void positionStep(int generation);
  // Runs positionStep(generation) after the next frame.
  void stepAfterFrame(int generation);
  Gtk::Widget* laidOutVerse(int verse) const;
  std::optional<int> indexOfVerse(int verse) const;
  std::unique_ptr<Gtk::Widget> buildCard(int index);

  DiroBibleRepository& repository_;
  std::string book_;
  int chapter_;
  DiroBibleRevealOperation reveal_;
  int selected_ = 1;
  int generation_ = 0;
  int positioningGeneration_ = -1;
  bool positioningActive_ = false;
  bool estimating_ = false;
  std::vector<DiroBibleVerse> verses_;
  Gtk::Box* bar_ = nullptr;
  Gtk::Box* content_ = nullptr;
  std::unique_ptr<ui::VectorListModel<DiroBibleVerse>> model_;
  ui::ListView* list_ = nullptr;
  platform::Subscription pointers_;
  ui::FrameSource* frames_;
  platform::Subscription frameRequest_;
  bool stepWaiting_ = false;
  ui::ScheduledStep pendingStep_;
};

}  // namespace diro::bible
