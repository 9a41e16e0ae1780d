#pragma once

// What the list tests share: rows of five heights in turn in a 360 x 720 test window, a
// builder that counts its builds, and where rows are on screen.

#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <map>
#include <memory>
#include <string>

namespace diro::ui {

// Rows of five heights in turn, so that no estimate is ever exact.
inline int mixedHeight(int index) { return 24 + (index % 5) * 19; }

inline std::string rowKey(int index) { return "row-" + std::to_string(index); }

// A list in a 360 x 720 test window whose builder counts how often each row was built.
class ListFixture : public ::testing::Test {
 protected:
  std::unique_ptr<Gtk::Widget> buildRow(int index, const std::string& text = {}) {
    ++builds[index];
    auto row = std::make_unique<Gtk::Label>(text.empty() ? "Row " + std::to_string(index) : text);
    row->set_size_request(-1, mixedHeight(index));
    return row;
  }

  // Shows the list and lets it stand still: on a loaded machine the window's final size can
  // arrive a frame later and give the list room for another row.
  void show(ListView& list) {
    window.show(list);
    std::map<int, int> seen;
    for (int frame = 0; frame < 10 && (frame == 0 || seen != builds); ++frame) {
      seen = builds;
      testing::pumpFrame(list);
    }
  }
  // What was built when the list first drew, and its height then; asked before the list is shown.
  struct FirstFrame {
    std::map<int, int> built;
    int height = 0;
  };
  std::shared_ptr<const FirstFrame> watchFirstFrame(ListView& list) {
    auto frame = std::make_shared<FirstFrame>();
    list.signal_draw().connect(
        [this, &list, frame](const Cairo::RefPtr<Cairo::Context>&) {
          if (frame->height == 0) {
            frame->built = builds;
            frame->height = list.get_allocated_height();
          }
          return false;
        },
        false);
    return frame;
  }

  // Where row `index` is, in the list's own coordinates (its top edge is 0).
  int topOnScreen(ListView& list, int index) {
    Gtk::Widget* row = list.builtRow(index);
    if (!row) {
      ADD_FAILURE() << "row " << index << " is not built";
      return -1;
    }
    int x = 0;
    int y = 0;
    row->translate_coordinates(list, 0, 0, x, y);
    return y;
  }
  int firstRowInView(ListView& list) {
    for (int index = 0;; ++index) {
      Gtk::Widget* row = list.builtRow(index);
      if (row && topOnScreen(list, index) + row->get_allocated_height() > 0) return index;
      if (index > 200000) return -1;
    }
  }

  // The last row that is at least partly in view.
  int lastRowInView(ListView& list) {
    int last = -1;
    for (int index = firstRowInView(list); index >= 0 && list.builtRow(index); ++index) {
      if (topOnScreen(list, index) >= list.get_allocated_height()) break;
      last = index;
    }
    return last;
  }

  testing::TestWindow window;
  std::map<int, int> builds;
};

}  // namespace diro::ui
