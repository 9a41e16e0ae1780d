#pragma once

// The private notes page of the meditation screen: short reflections held only in the memory
// of the screen that opened it, listed oldest first, written in a composer that stays above
// the on-screen keyboard.

#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/color.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace diro::church::detail {

class LiteBackdrop;
class LiteHeader;
class LiteNotice;

class MeditationNotesWorkspace : public Gtk::Box {
 public:
  MeditationNotesWorkspace(std::vector<std::string> notes, ui::Argb accent,
                           std::function<void(std::vector<std::string>)> onChange);
  ~MeditationNotesWorkspace() override;

  const std::vector<std::string>& notes() const { return notes_; }

 private:
  void saveNote();
  void removeNote(std::size_t index);
  void changed(const std::string& status);
  void paint();
  std::unique_ptr<Gtk::Widget> buildCard(int index);

  std::vector<std::string> notes_;
  ui::Argb accent_;
  std::function<void(std::vector<std::string>)> onChange_;
  platform::TextEditingController input_;
  // Each card keyed by its place, so the keys follow the present order.
  ui::VectorListModel<std::pair<int, std::string>> rows_{
      [](const std::pair<int, std::string>& row) { return "lite-meditate-note-" + std::to_string(row.first); }};
  LiteBackdrop* backdrop_ = nullptr;
  LiteHeader* header_ = nullptr;
  LiteNotice* notice_ = nullptr;
  Gtk::Stack body_;
  Gtk::Label empty_;
  std::unique_ptr<ui::ListView> list_;
  Gtk::Box composer_;
  ui::MultilineTextField field_;
  platform::Subscription insets_;
  platform::Subscription anchoring_;
};

}  // namespace diro::church::detail
