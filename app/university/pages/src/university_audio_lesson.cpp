// The audio lesson view of the reading tab: the lesson's player, its listening place (saved
// every five seconds of listening, on pause, after a seek, at the end and when the course is
// closed), the slider, "Listen" / "Pause" and the completion once the lesson played to its end.

#include <diro/university/pages/lite_university.h>

#include "university_parts.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>
#include <diro/university/zuvo_reading_pages.h>

#include <gtkmm/image.h>

#include <cmath>

namespace diro::university {
namespace {

using Milliseconds = std::chrono::milliseconds;
using platform::Task;

// Whole minutes, ":" and the seconds in two digits (an hour and five seconds is "60:05").
std::string clockText(Milliseconds at) {
  // Whole seconds are cut, not rounded, and a negative time counts as zero: 65 900 ms gives 65
  // seconds, so one minute and a rest of 5, shown as "1:05".
  const std::int64_t seconds = std::max<std::int64_t>(0, at.count() / 1000);
  const std::int64_t rest = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

}  // namespace

// Makes the player on the first call and leaves it in place on later ones, so both streams are
// subscribed once. The two handlers are the way the player's progress reaches the page: they
// change the audio members and then call rebuild to show them.
void DiroLiteUniversity::initializeAudioPlayer() {
  if (audioPlayer_) return;
  // A factory given in the options wins. The default has two pairs of brackets because the first
  // call returns a factory and the second makes the player.
  audioPlayer_ = options_.audioPlayerFactory ? options_.audioPlayerFactory() : zuvoDefaultAudioPlayerFactory()();
  // The page cancels both subscriptions when it goes; until an audio reading is open they count
  // for nothing.
  audioPositions_ = audioPlayer_->positionStream().subscribe([this](Milliseconds at) {
    // leaveAudio clears this id, so a position that arrives after the course is closed no longer
    // moves the place or writes a setting.
    if (!audioReadingId_) return;
    audioPosition_ = at;
    rebuild();
    const std::int64_t second = at.count() / 1000;
    // Several positions can fall within one second. At 10 200 ms the second is 10, which divides
    // by five and differs from the last saved one, so the place is saved; at 10 700 ms it is 10
    // again and the write is skipped.
    if (second != lastSavedSecond_ && second % 5 == 0) {
      lastSavedSecond_ = second;
      saveAudioPosition();
    }
  });
  audioStates_ = audioPlayer_->playerStateStream().subscribe([this](const ZuvoAudioState& state) {
    if (!audioReadingId_) return;
    if (state.processingState == ZuvoAudioProcessingState::completed) {
      // Set before rebuild, because refreshAudioReader reads this flag for the label of the
      // complete button and for whether it can be pressed.
      audioCompleted_ = true;
      rebuild();
      saveAudioPosition();
    } else if (state.processingState == ZuvoAudioProcessingState::failed) {
      message_ = "Audio could not play. Tap Listen to retry.";
      rebuild();
    } else {
      rebuild();
    }
  });
}

void DiroLiteUniversity::saveAudioPosition() {
  // Does nothing unless a degree and an audio reading are open and the page is not busy. The key
  // comes from openReading_, so a caller that closes the reading has to save before it resets that
  // member.
  if (!openDegree_ || busy_ || !openReading_ || openReading_->kind != "audio") return;
  // Stored in whole seconds under the reading's own key: 12 900 ms is kept as 12.
  preferences().setInt(zuvoAudioSecondsKey(openReading_->id), audioPosition_.count() / 1000);
}

// Leaving the course: the place is kept and the player stopped.
void DiroLiteUniversity::leaveAudio() {
  // The place is saved first, while the open reading is still known. The stop is spawned and not
  // awaited, so closing a course does not wait for the player; clearing the id then makes both
  // stream handlers ignore what it still sends.
  saveAudioPosition();
  if (audioPlayer_) lifetime_.spawn(audioPlayer_->stop(), "Stopping an audio lesson");
  audioReadingId_.reset();
}

// Builds the widgets and keeps pointers to the changing ones in readingParts_. Range, times,
// button labels and sensitivity are left for refreshAudioReader, so a new position does not need
// new widgets.
Gtk::Widget& DiroLiteUniversity::audioReader(const ZuvoCourse& course, const ZuvoReadingAssignment& reading) {
  ReadingParts& parts = readingParts_;
  ui::DecoratedBox& frame = detail::universityFrame(*this);
  ui::setKey(frame, "university-reader");
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  inside->property_margin() = 20;
  frame.add(*inside);

  auto* icon = Gtk::make_managed<ui::TintedIcon>("audio-headphones-symbolic", 52,
                                                 detail::universityPrimary(*this).value_or(ui::kBlack));
  icon->set_halign(Gtk::ALIGN_CENTER);
  inside->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label& title = detail::universityText(*this, reading.title.value_or(course.title), ui::TextStyle{.size = 24, .weight = 700});
  ui::setKey(title, "university-audio-title");
  title.set_justify(Gtk::JUSTIFY_CENTER);
  title.set_xalign(0.5);
  inside->pack_start(title, Gtk::PACK_SHRINK);
  Gtk::Label& saved = detail::universityText(*this, "Your listening place is saved");
  saved.set_justify(Gtk::JUSTIFY_CENTER);
  saved.set_xalign(0.5);
  inside->pack_start(saved, Gtk::PACK_SHRINK);

  parts.slider = Gtk::make_managed<Gtk::Scale>(Gtk::ORIENTATION_HORIZONTAL);
  Gtk::Scale& slider = *parts.slider;
  ui::setKey(slider, "university-audio-slider");
  // The slider's value is in milliseconds, which would mean little to a listener, so the scale
  // draws no number and the two labels below it show the times.
  slider.set_draw_value(false);
  slider.set_digits(0);
  // In milliseconds: a small step moves five seconds and a page step thirty.
  slider.set_increments(5000, 30000);
  // The thumb follows a drag (the place shown with it); the player seeks where the drag ends.
  // A step by the keyboard is a change that ends at once.
  std::function<void(double)> moved = sound::DiroOsSoundControls::slider(slider, [this](double value) {
    audioPosition_ = Milliseconds(std::llround(value));
    if (readingParts_.position) readingParts_.position->set_text(clockText(audioPosition_));
    // During a drag the value changes many times; seeking then would send the player a request for
    // each. The release handler below sends one instead.
    if (!readingParts_.dragging) lifetime_.spawn(seekAudio(audioPosition_), "Seeking an audio lesson");
  });
  slider.signal_value_changed().connect([this, moved] {
    // refreshAudioReader moves the thumb too, and that raises the same signal. Without the
    // settingSlider check each position from the player would come back to it as a seek.
    if (!readingParts_.settingSlider && readingParts_.slider) moved(readingParts_.slider->get_value());
  });
  // Connected to run before the scale's own handling, so dragging is already set when a press
  // changes the value. Returning false lets the scale handle the event as usual.
  slider.signal_event().connect(
      [this](GdkEvent* event) {
        const GdkEventType type = event->type;
        if (type == GDK_BUTTON_PRESS || type == GDK_TOUCH_BEGIN) readingParts_.dragging = true;
        // A cancelled touch ends the drag like a release does; otherwise dragging would stay set
        // and the thumb would stop following the player.
        if ((type == GDK_BUTTON_RELEASE || type == GDK_TOUCH_END || type == GDK_TOUCH_CANCEL) && readingParts_.dragging) {
          readingParts_.dragging = false;
          audioPosition_ = Milliseconds(std::llround(readingParts_.slider->get_value()));
          lifetime_.spawn(seekAudio(audioPosition_), "Seeking an audio lesson");
        }
        return false;
      },
      false);
  inside->pack_start(slider, Gtk::PACK_SHRINK);

  auto* times = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  parts.position = &detail::universityText(*this, "");
  ui::setKey(*parts.position, "university-audio-position");
  parts.duration = &detail::universityText(*this, "");
  ui::setKey(*parts.duration, "university-audio-duration");
  parts.duration->set_xalign(1);
  times->pack_start(*parts.position, Gtk::PACK_EXPAND_WIDGET);
  times->pack_end(*parts.duration, Gtk::PACK_EXPAND_WIDGET);
  inside->pack_start(*times, Gtk::PACK_SHRINK);

  parts.play = &detail::universityButton("Listen", "university-audio-play", "diro-filled",
                                         [this] { lifetime_.spawn(toggleListening(), "Listening"); });
  parts.play->set_always_show_image(true);
  parts.play->set_halign(Gtk::ALIGN_CENTER);
  inside->pack_start(*parts.play, Gtk::PACK_SHRINK);
  parts.complete = &detail::universityButton("Complete this audio", "university-audio-complete", "diro-outlined",
                                             [this] { lifetime_.spawn(confirmReading(), "Confirming a reading"); });
  inside->pack_start(*parts.complete, Gtk::PACK_SHRINK);
  return frame;
}

// Brings the built widgets in line with the audio members. It returns at once when no audio reader
// is up, which is the case after refreshCourseView has emptied readingParts_.
void DiroLiteUniversity::refreshAudioReader() {
  ReadingParts& parts = readingParts_;
  if (!parts.slider || !audioPlayer_) return;
  // At least 1, so that the range is not empty while the duration is still zero. The slider cannot
  // be used then, as it is made insensitive below.
  const double top = static_cast<double>(std::max<std::int64_t>(1, audioDuration_.count()));
  // The thumb belongs to the listener during a drag; a position from the player must not pull it
  // away.
  if (!parts.dragging) {
    parts.settingSlider = true;
    parts.slider->set_range(0, top);
    // A position past the end is held at the end: 61 000 ms in a lesson of 60 000 ms puts the
    // thumb at 60 000.
    parts.slider->set_value(std::clamp(static_cast<double>(audioPosition_.count()), 0.0, top));
    parts.settingSlider = false;
  }
  parts.slider->set_sensitive(audioDuration_.count() > 0);
  parts.position->set_text(clockText(audioPosition_));
  parts.duration->set_text(clockText(audioDuration_));
  const bool playing = audioPlayer_->playing();
  parts.play->set_label(playing ? "Pause" : "Listen");
  parts.play->set_image(*Gtk::make_managed<Gtk::Image>(playing ? "media-playback-pause-symbolic" : "media-playback-start-symbolic",
                                                       Gtk::ICON_SIZE_BUTTON));
  parts.complete->set_label(audioCompleted_ ? "Complete this audio" : "Listen to the end to mark it complete");
  parts.complete->set_sensitive(audioCompleted_);
}

// One button both starts and pauses; the player itself is asked which applies. The old message is
// cleared first, so a retry does not show the last failure.
Task<void> DiroLiteUniversity::toggleListening() {
  if (!audioPlayer_) co_return;
  // Taken before the first wait. The check after each wait stops the coroutine before it touches
  // members of a page that has gone.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  message_.reset();
  rebuild();
  try {
    if (audioPlayer_->playing()) {
      Task<void> pausing = audioPlayer_->pause();
      co_await std::move(pausing);
      ticket.check();
      saveAudioPosition();
    } else {
      Task<void> playing = audioPlayer_->play();
      co_await std::move(playing);
      ticket.check();
    }
    rebuild();
  } catch (...) {
    // A stop of the page's lifetime is not a playback failure, and without a valid ticket message_
    // may not be touched, so both cases are passed on.
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    message_ = "Audio could not play. Tap Listen to retry.";
    rebuild();
  }
}

// Both slider handlers set audioPosition_ to the target before they spawn this, so the save after
// the seek stores the new place even if the player has not reported it yet.
Task<void> DiroLiteUniversity::seekAudio(Milliseconds target) {
  if (!audioPlayer_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    Task<void> seeking = audioPlayer_->seek(target);
    co_await std::move(seeking);
    ticket.check();
    saveAudioPosition();
    rebuild();
  } catch (...) {
    if (platform::isLifetimeStop(std::current_exception()) || !ticket.holds()) throw;
    message_ = "Audio could not seek. Tap Listen to retry.";
    rebuild();
  }
}

}  // namespace diro::university
