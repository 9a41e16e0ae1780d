#pragma once

// The small read-only parts the Vezov board and its two dialogs are made of: the card look of
// the shell's appearance, the rank pill, the status chips (the pulsing ones grow by up to 8 %
// and back over 360 ms when their value changes), the target progress bar (280 ms to each new
// value), the coach card, the result card and the dialog contents.

#include <diro/games/vezov_presentation.h>
#include <diro/ui/animation_controller.h>
#include <diro/ui/color.h>
#include <diro/ui/decorated_box.h>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::games::vezov {

// The cards in the awake appearance (teal, small radii) or the dream one (navy and gold, large
// radii).
struct CardLook {
  bool awake = false;
  ui::Argb fill() const { return awake ? 0xFF104B44 : 0xFF10254B; }
  ui::Argb border() const { return awake ? 0xFF70E1C6 : 0xFFF4C95D; }
  double cardRadius() const { return awake ? 10 : 25; }
  double chipRadius() const { return awake ? 7.7 : 14; }
  // Pills are fully rounded in the dream appearance.
  double pillRadius() const { return awake ? 7.7 : 999; }
  ui::BoxDecoration card(double radius) const;
};

inline constexpr ui::Argb kDimWhite = 0xB3FFFFFF;  // 70 % white
inline constexpr ui::Argb kWhite = 0xFFFFFFFF;
inline constexpr ui::Argb kGold = 0xFFF4C95D;

inline constexpr const char* kCoachSteps[] = {"1 \u00b7 Watch the warning ring", "2 \u00b7 Wait for the file sphere",
                                              "3 \u00b7 Tap to turn it away"};

// A label of the board: `pixels` high, `weight`, `colour`, optionally spaced letters.
Gtk::Label& boardLabel(const std::string& key, int pixels, int weight, ui::Argb colour, double letterSpacing = 0);
void restyle(Gtk::Label& label, int pixels, int weight, ui::Argb colour, double letterSpacing = 0);

class RankPill : public ui::DecoratedBox {
 public:
  RankPill();
  void update(const std::string& title, const CardLook& look);

 private:
  Gtk::Label& title_;
};

// A status chip: its value in white on a card, spoken as "<label>: <value>". A pulsing chip
// grows and shrinks once when its value changes (not under reduce motion).
class StatusChip : public Gtk::EventBox {
 public:
  StatusChip(const std::string& key, std::string label, bool pulses, ui::FrameSource& frames);
  void update(const std::string& value, const CardLook& look, bool reduceMotion);
  const std::string& value() const { return value_; }
  // 1 at rest, up to 1.08 during a pulse.
  double scale() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::string label_;
  bool pulses_;
  std::string value_;
  bool shown_ = false;
  ui::DecoratedBox card_;
  Gtk::Label& text_;
  std::optional<ui::AnimationController> pulse_;
};

// The target progress: a bar 8 high in the chapter accent over 12 % white.
class TargetProgress : public Gtk::DrawingArea {
 public:
  explicit TargetProgress(ui::FrameSource& frames);
  void update(double value, ui::Argb accent, bool reduceMotion);
  // The value drawn now.
  double shown() const { return shown_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double from_ = 0;
  double target_ = 0;
  double shown_ = 0;
  bool started_ = false;
  ui::Argb accent_ = kGold;
  ui::AnimationController motion_;
};

// The three steps of the first level.
std::unique_ptr<Gtk::Widget> coachCard(const VezovChapter& chapter, const CardLook& look);

// The outcome of a level: the title in gold and the level's score, deflections and best combo,
// spoken as one announcement.
class ResultCard : public ui::DecoratedBox {
 public:
  ResultCard();
  void update(const VezovRules& rules, const std::optional<std::string>& title, const CardLook& look);
  std::string spoken() const { return spoken_; }

 private:
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Label& title_;
  Gtk::Label& line_;
  std::string spoken_;
};

}  // namespace diro::games::vezov

namespace diro::games {

// The content of the "Game details" dialog: rank and chapter, the multiplier and incoming
// chips, the three lines, the coach card, the next-level preview and the result.
class VezovGameDetails : public Gtk::Box {
 public:
  struct Facts {
    const VezovRules* rules = nullptr;
    const VezovField* field = nullptr;
    int vezovBest = 0;
    bool showCoach = false;
    bool ended = false;
    std::optional<std::string> message;
    bool awake = false;
  };
  VezovGameDetails(const Facts& facts, ui::FrameSource& frames);
};

// The content of the "About Vezov" dialog: the story, the harmful-file symbols of the five
// chapters, the Guardian ranks and how to play.
class VezovInformationContent : public Gtk::Box {
 public:
  VezovInformationContent();
};

}  // namespace diro::games
