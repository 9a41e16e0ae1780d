#pragma once

// A correction host in a 360 x 720 window around a scrolling writing page: two entries (the
// first with a correction-aware controller), a password entry, a number entry, a text view and
// a read-only entry. The host's timers run on a manual clock and its motion on manual frames;
// the engine is the adaptive engine over the scripted runner, which corrects "teh" to "the".

#include <diro/correction/wendril_host.h>
#include <diro/testing/screen.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include <diro/correction/testing/correction_host_fixture.h>

namespace diro::correction::testing {

inline std::vector<ScriptedEdit> fixTeh(const std::u16string& text) {
  std::vector<ScriptedEdit> edits;
  for (std::size_t at = text.find(u"teh"); at != std::u16string::npos; at = text.find(u"teh", at + 3)) {
    edits.push_back({static_cast<std::int64_t>(at), static_cast<std::int64_t>(at + 3), "the"});
  }
  return edits;
}

struct WritingPage : Gtk::Box {
  WritingPage()
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        first(one, {.key = "first", .onChanged = [this](const std::string& text) { firstChanges.push_back(text); }}),
        second(two, {.key = "second", .onChanged = [this](const std::string& text) { secondChanges.push_back(text); }}),
        password(secret, {.key = "password", .obscureText = true}),
        number(digits, {.key = "number", .keyboardType = ui::KeyboardType::number()}),
        notes(noteText, {.key = "notes", .minLines = 2, .maxLines = 4}),
        shown(shownText, {.key = "shown", .readOnly = true}) {
    for (Gtk::Widget* field :
         std::initializer_list<Gtk::Widget*>{&first, &second, &password, &number, &notes, &shown}) {
      pack_start(*field, Gtk::PACK_SHRINK);
    }
    spacer.set_size_request(-1, 1200);
    pack_start(spacer, Gtk::PACK_SHRINK);
    show_all();
  }
  DiroWendrilEditingController one;
  platform::TextEditingController two;
  platform::TextEditingController secret{"my teh secret"};
  platform::TextEditingController digits{"teh 42"};
  platform::TextEditingController noteText;
  platform::TextEditingController shownText{"teh shown"};
  std::vector<std::string> firstChanges;
  std::vector<std::string> secondChanges;
  ui::TextField first;
  ui::TextField second;
  ui::TextField password;
  ui::TextField number;
  ui::MultilineTextField notes;
  ui::TextField shown;
  Gtk::Box spacer;
};

// The shared correction host around the writing page, in a 360 x 720 window.
struct HostFixture : CorrectionHostFixture {
  explicit HostFixture(bool reduceMotion = false) : CorrectionHostFixture(reduceMotion, true) {
    adaptive.runner.script = proposing(&fixTeh);
    scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller.add(page);
    host.add(scroller);
    scroller.show();
  }
  void show() {
    window.show(host);
    diro::testing::pumpFrame(host);
    diro::testing::pump();
  }
  bool asked(const std::string& text) const {
    const auto& requests = adaptive.runner.requests;
    return std::any_of(requests.begin(), requests.end(), [&](const WendrilRequest& r) { return r.text == text; });
  }
  bool askedContaining(const std::string& part) const {
    const auto& requests = adaptive.runner.requests;
    return std::any_of(requests.begin(), requests.end(),
                       [&](const WendrilRequest& r) { return r.text.find(part) != std::string::npos; });
  }

  WritingPage page;
  // Taller than the window, so the page scrolls.
  Gtk::ScrolledWindow scroller;
  diro::testing::TestWindow window;
};

}  // namespace diro::correction::testing
