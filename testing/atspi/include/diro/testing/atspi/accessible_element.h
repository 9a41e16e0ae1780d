#pragma once

// The screen as a screen reader reads it: the elements of the accessibility tree that a
// program publishes over AT-SPI (D-Bus), read and acted on the way assistive technology does,
// with nothing special to the program. For the tree of another process (the real program) and
// of the test's own (the shell in the test window, which answers on its main loop: read it
// with whileMainLoopRuns).
//
//   auto app = diro::testing::atspi::applicationOfProcess(getpid());
//   for (const Element& child : app.children()) std::cout << child.roleName() << " " << child.name();

#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::testing::atspi {

// The accessibility bus of this session, where programs publish their trees; null when it
// cannot be reached.
GDBusConnection* accessibilityBus();

struct Extents {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  std::pair<int, int> middle() const { return {x + width / 2, y + height / 2}; }
  bool contains(const Extents& inner) const {
    return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width && inner.y + inner.height <= y + height;
  }
};

struct ElementAction {
  std::string name;
  std::string description;
};

class Element;

struct Relation {
  AtspiRelationType type = ATSPI_RELATION_NULL;
  std::vector<Element> targets;
};

// The states of an element at one moment.
class States {
 public:
  States() = default;
  explicit States(std::vector<std::uint32_t> words) : words_(std::move(words)) {}
  bool has(AtspiStateType state) const;

 private:
  std::vector<std::uint32_t> words_;
};

// One element: its owner on the bus and its object path. Every call asks the owner anew (a
// failed call reads as nothing: an empty name, no children, no extents).
class Element {
 public:
  Element() = default;
  Element(std::string owner, std::string path) : owner_(std::move(owner)), path_(std::move(path)) {}
  // Whether this names an element (the bus's null object does not).
  explicit operator bool() const { return !owner_.empty() && path_ != "/org/a11y/atspi/null"; }
  bool operator==(const Element& other) const = default;
  const std::string& owner() const { return owner_; }
  const std::string& path() const { return path_; }

  std::string name() const;
  std::string description() const;
  AtspiRole role() const;
  // The role as the tree names it ("push button").
  std::string roleName() const;
  States states() const;
  bool has(AtspiStateType state) const { return states().has(state); }
  // Where it lies, in the screen's coordinates; none without a size.
  std::optional<Extents> extents() const;
  std::vector<Element> children() const;
  Element parent() const;
  // The interfaces it implements, as "org.a11y.atspi.Action".
  std::vector<std::string> interfaces() const;
  bool implements(const std::string& interface) const;
  std::vector<ElementAction> actions() const;
  // Asks the element to perform action `index`; false when it refused.
  bool doAction(int index) const;
  std::map<std::string, std::string> attributes() const;
  std::vector<Relation> relations() const;
  // The value of a slider or a meter, and a new one asked for.
  std::optional<double> value() const;
  bool setValue(double value) const;

 private:
  GVariant* call(const char* interface, const char* method, GVariant* arguments, const char* replyType) const;
  GVariant* property(const char* interface, const char* name) const;

  std::string owner_;
  std::string path_;
};

// The application element of process `pid`; none while it publishes no tree.
Element applicationOfProcess(pid_t pid);

// Whether a reader reaches `element` among the children of a parent it reached: it is showing,
// or it is visible but scrolled out of view in a scroll pane that shows (a reader scrolls to
// it); what is not shown at all (a page under another, a hidden layer) is not reached.
bool reachable(const States& states, bool inShownScroller);

// Depth first over the elements a reader reaches below `root` (not `root` itself): `visit`
// answers whether to go below the element it was given.
void forEachReachable(const Element& root, const std::function<bool(const Element&)>& visit);
// The first of them for which `match` holds; none when there is none.
Element findReachable(const Element& root, const std::function<bool(const Element&)>& match);

// The first showing element below `root` (depth first, not `root` itself) for which `match`
// holds; none when there is none.
Element findShowing(const Element& root, const std::function<bool(const Element&)>& match);

// Runs `work` on a thread of its own and keeps this thread's main loop running until it ends,
// so that a program reading its own tree keeps answering. What `work` throws is thrown here.
void whileMainLoopRuns(const std::function<void()>& work);

}  // namespace diro::testing::atspi
