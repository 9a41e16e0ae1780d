#pragma once

// The Throne Room: a hub of five pathways (the Aleph, the lion chamber, the Treasury games,
// Judah and the Developer Portal), each opening its page on top; and the Peaks, three pathways
// of questions with one reflection kept per pathway for as long as the page is open.

#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace diro::desktop {

// Makes the page a pathway opens; `context` is the widget the pathway was opened from.
using DiroThronePageBuilder = std::function<std::unique_ptr<Gtk::Widget>(const Gtk::Widget& context)>;

class DiroLiteThroneRoom : public Gtk::Box {
 public:
  struct Builders {
    DiroThronePageBuilder aleph;
    DiroThronePageBuilder judah;
    DiroThronePageBuilder treasury;
    DiroThronePageBuilder developer;
  };
  explicit DiroLiteThroneRoom(Builders builders);

  // Pushes the built page on the nearest navigator with the shell's page route; nothing waits.
  static void open(const Gtk::Widget& context, const DiroThronePageBuilder& builder);
  // The nearest navigator pops until its first route is on top.
  static void home(const Gtk::Widget& context);
  // The nearest navigator pops its top route when it can; else nothing happens.
  static void back(const Gtk::Widget& context);

 private:
  Builders builders_;
};

// One Peaks pathway and its three questions.
struct DiroPeakPath {
  std::string id;
  std::string title;
  std::string summary;
  std::vector<std::string> questions;
};
// Clarity, courage and service, in that order.
const std::vector<DiroPeakPath>& diroPeakPaths();

class DiroLitePeaks : public Gtk::Box {
 public:
  DiroLitePeaks();
  ~DiroLitePeaks() override;

  // The reflection kept for each pathway (by id) while the page lives.
  const std::map<std::string, std::string>& reflections() const { return reflections_; }

 private:
  struct PathRow;
  platform::Task<void> openPath(const DiroPeakPath& path);
  void showKept(const DiroPeakPath& path);

  std::map<std::string, std::string> reflections_;
  std::vector<std::unique_ptr<PathRow>> rows_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::desktop
