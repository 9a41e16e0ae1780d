#pragma once

// VerseCard: one verse of the Reader. Every word of it can be tapped to study that word with
// the verse, the verse's label studies the whole verse, and a bookmark saves it.

#include "study_parts.h"

#include <diro/bible/elvar_bible.h>
#include <diro/platform/signal.h>
#include <diro/study/study_repository.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::study::pages {

class VerseCard : public parts::Card {
 public:
  struct Options {
    bible::ElvarVerse verse;
    std::string label;
    bool saved = false;
    bool highlighted = false;
    // A word studies that word with the verse; nothing studies the verse's label.
    std::function<void(std::optional<std::string> word)> study;
    std::function<void()> save;
  };

  explicit VerseCard(Options options);

  const std::vector<StudySegment>& segments() const { return segments_; }
  Gtk::Label& text() { return text_; }
  // The word segment under a point of the text label (in the label's coordinates), if any.
  std::optional<std::string> wordAt(double x, double y) const;

 private:
  bool released(GdkEventButton* event);
  bool moved(GdkEventMotion* event);

  Options options_;
  std::vector<StudySegment> segments_;
  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Button label_;
  Gtk::Label labelText_;
  Gtk::EventBox textBox_;
  Gtk::Label text_;
  bool overWord_ = false;
  platform::Subscription styling_;
};

}  // namespace diro::study::pages
