#pragma once

// The page of one chat tool of the Boost menu. The user writes a request (for the Simulator and
// the Truth Detector also structured details), presses BEGIN, and the request goes through the
// bundle's tool slot; the reply is shown and can be saved to the productivity notebook. The
// Zarizud route is a conversation with "Professor Zarizud" instead: every message is sent on its
// own (the slot adds the study material), the turns are listed as bubbles, and the whole
// conversation can be saved.
//
// The page keeps its request, details, output and conversation for as long as it lives (the menu
// keeps it while the user goes back and returns). One call runs at a time; a reply that comes
// after the page closed is dropped.

#include <diro/boost/native_adapters.h>
#include <diro/boost/native_routes.h>
#include <diro/boost/productivity_notebook.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::boost {

class NativePage;
class ZarizudConversation;

struct DiroNativeBoostToolOptions {
  DiroNativeBoostRoute route = DiroNativeBoostRoute::priority;
  std::function<void()> onBack;
  std::function<void()> onHome;
  DiroNativeBoostMissionInputAdapters adapters;
  // None: the notebook could not be opened; saves fail and the sheet says so.
  std::optional<DiroProductivityNotebookStore> notebook;
  // The Ostrel title and information, in place of the route's title and about sentence.
  std::optional<std::string> title;
  std::optional<std::string> information;
};

struct ZarizudTurn {
  int number = 0;  // the turn's place in the conversation, from 1
  bool teacher = false;
  std::string text;
  bool operator==(const ZarizudTurn&) const = default;
};

class DiroNativeBoostTool : public Gtk::Box {
 public:
  explicit DiroNativeBoostTool(DiroNativeBoostToolOptions options);
  ~DiroNativeBoostTool() override;

  const std::string& title() const { return title_; }
  const DiroNativeBoostRouteInfo& route() const { return route_; }

 private:
  friend class ZarizudConversation;

  bool zarizud() const { return route_.route == DiroNativeBoostRoute::zarizud; }
  std::unique_ptr<Gtk::Widget> toolPage();
  void showState();
  void begin();
  platform::Task<void> call(std::string text, std::string message);
  void addTurn(bool teacher, std::string text);
  void saveNote();
  platform::Task<void> save(std::string content);
  void openNotebook(const std::string& heading);
  std::string noteContent() const;

  DiroNativeBoostToolOptions options_;
  const DiroNativeBoostRouteInfo& route_;
  std::string title_;
  std::string information_;

  platform::TextEditingController input_;
  std::vector<std::pair<std::string, std::unique_ptr<platform::TextEditingController>>> fields_;
  std::optional<std::string> output_;
  std::optional<std::string> teacherNotice_;
  ui::VectorListModel<ZarizudTurn> turns_;
  bool busy_ = false;

  NativePage* page_ = nullptr;
  ZarizudConversation* conversation_ = nullptr;
  platform::Lifetime lifetime_;
};

// "Professor Zarizud: ..." and "You: ..." for each turn, an empty line between them.
std::string zarizudTranscript(const std::vector<ZarizudTurn>& turns);

}  // namespace diro::boost
