// The whole shell as its user meets it: the program that scripts/run.sh starts, on a virtual X
// server of its own the size of the phone's screen, used with a real pointer and keyboard made
// by the X server's test extension. What is on screen is read the way a screen reader reads it
// (the accessibility tree of the running program), so nothing in the program is special to the
// test.

#include <diro/testing/read_file.h>

#include <gtest/gtest.h>

#include <diro/testing/atspi/accessible_element.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using diro::testing::atspi::Element;
using diro::testing::atspi::Extents;

namespace {

// Runs `done` until it holds or `limit` passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A child process, ended with its process group when the test ends.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> environment, int displayFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      if (displayFd >= 0) {
        dup2(displayFd, 3);
        if (displayFd != 3) close(displayFd);
      }
      for (const std::string& entry : environment) {
        const auto eq = entry.find('=');
        if (eq == std::string::npos) {
          unsetenv(entry.c_str());
        } else {
          setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
      }
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  // How the child ended (its exit status, or 128 + the signal that ended it), once it has
  // ended within `limit`; nothing while it still runs.
  std::optional<int> waitForEnd(std::chrono::milliseconds limit) {
    std::optional<int> ended;
    waitUntil(
        [&] {
          int status = 0;
          if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
          ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          pid_ = -1;
          return true;
        },
        limit);
    return ended;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

using diro::testing::readFile;

// The phone's screen, which the virtual X server has the size of.
constexpr int kScreenWidth = 360;
constexpr int kScreenHeight = 720;

class RealInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bundle = std::getenv("DIRO_BUNDLE_DIR");
    ASSERT_TRUE(bundle && *bundle) << "DIRO_BUNDLE_DIR names the built program's directory";
    program_ = fs::path(bundle) / "orvonix_os";
    ASSERT_TRUE(fs::exists(program_)) << program_;
    char pattern[] = "/tmp/diro-real-input-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;

    // A screen of the phone's size, as scripts/run.sh gives the shell without a display.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten", "tcp"},
        std::vector<std::string>{}, fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr) << "the virtual screen " << display_ << " cannot be opened";

    const fs::path marker = dir_ / "first-frame";
    shell_ = std::make_unique<Child>(
        std::vector<std::string>{program_.string()},
        std::vector<std::string>{"DISPLAY=" + display_, "DIRO_FIRST_FRAME_FILE=" + marker.string(),
                                 // Screen readers may read the shell: the accessibility bridge is on.
                                 "NO_AT_BRIDGE"});
    ASSERT_TRUE(waitUntil([&] { return !readFile(marker).empty() || !shell_->running(); }, 90s))
        << "the shell drew no first frame";
    ASSERT_TRUE(shell_->running()) << "the shell ended before its first frame";

    ASSERT_NE(diro::testing::atspi::accessibilityBus(), nullptr) << "the accessibility bus cannot be reached";
    ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(application()); }, 30s))
        << "the shell does not show in the accessibility tree";
  }

  void TearDown() override {
    shell_.reset();
    if (x_) XCloseDisplay(x_);
    xvfb_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The running shell's application object.
  Element application() { return diro::testing::atspi::applicationOfProcess(shell_->pid()); }

  Element showing(const std::function<bool(const Element&)>& match) {
    Element app = application();
    return app ? diro::testing::atspi::findShowing(app, match) : Element();
  }

  Element showingNamed(AtspiRole role, const std::string& name) {
    return showing([&](const Element& node) { return node.role() == role && node.name() == name; });
  }

  // Asks the shell's window to close, as a window manager does when the user closes it.
  void closeShellWindow() {
    const Atom protocols = XInternAtom(x_, "WM_PROTOCOLS", False);
    const Atom close = XInternAtom(x_, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0;
    Window* windows = nullptr;
    unsigned int count = 0;
    XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &windows, &count);
    for (unsigned int index = 0; index < count; ++index) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(x_, windows[index], &attributes) || attributes.map_state != IsViewable) continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = windows[index];
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(close);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(x_, windows[index], False, NoEventMask, &event);
    }
    if (windows) XFree(windows);
    XSync(x_, False);
  }

  void click(std::pair<int, int> at) {
    XTestFakeMotionEvent(x_, -1, at.first, at.second, CurrentTime);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
  }
  void wheel(std::pair<int, int> at, int notchesDown) {
    XTestFakeMotionEvent(x_, -1, at.first, at.second, CurrentTime);
    for (int i = 0; i < notchesDown; ++i) {
      XTestFakeButtonEvent(x_, 5, True, CurrentTime);
      XTestFakeButtonEvent(x_, 5, False, CurrentTime);
    }
    XSync(x_, False);
  }
  void key(KeySym sym, KeySym held = NoSymbol) {
    const KeyCode heldCode = held == NoSymbol ? 0 : XKeysymToKeycode(x_, held);
    if (heldCode) XTestFakeKeyEvent(x_, heldCode, True, CurrentTime);
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, sym), True, CurrentTime);
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, sym), False, CurrentTime);
    if (heldCode) XTestFakeKeyEvent(x_, heldCode, False, CurrentTime);
    XSync(x_, False);
  }

  fs::path program_;
  fs::path dir_;
  std::string display_;
  Display* x_ = nullptr;
  std::unique_ptr<Child> xvfb_;
  std::unique_ptr<Child> shell_;
};

// Where the named labels and buttons below `root` that are on the screen begin, by name (a
// list keeps rows it has scrolled past or not reached yet built, and so showing, off the screen).
void collectNamedOnScreen(const Element& root, std::map<std::string, int>& found) {
  if (!root.has(ATSPI_STATE_SHOWING)) return;
  const AtspiRole role = root.role();
  if (role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_PUSH_BUTTON) {
    const std::optional<Extents> box = root.extents();
    const std::string name = root.name();
    if (box && !box->empty() && !name.empty() && box->y >= 0 && box->y < kScreenHeight) found.emplace(name, box->y);
  }
  for (const Element& child : root.children()) collectNamedOnScreen(child, found);
}

// The temple suite's title, shown while its page is.
bool isTempleSuiteTitle(const Element& node) { return node.role() == ATSPI_ROLE_LABEL && node.name() == "Rorade Zizer"; }

TEST_F(RealInputTest, AClickAndTheKeyboardOpenPagesAndComeBack) {
  // A click on the dashboard's Temple button opens the temple suite's page.
  Element temple = showingNamed(ATSPI_ROLE_PUSH_BUTTON, "Temple");
  ASSERT_TRUE(temple) << "the home shows the dashboard's Temple button";
  click(temple.extents()->middle());
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(showing(isTempleSuiteTitle)); }, 20s))
      << "the temple suite's page opened";

  // The wheel scrolls the first list a user meets on the way: nothing on the home scrolls, nor
  // one tap from it (the suite's covers turn sideways, the favourites are eight slots), but a
  // tap on a cover opens its face, a list of apps. Its first entry moves up, and entries that
  // were below the end of the screen come into view.
  Element cover = showingNamed(ATSPI_ROLE_PUSH_BUTTON, "Spiritual Life");
  ASSERT_TRUE(cover) << "the suite shows its Spiritual Life cover";
  click(cover.extents()->middle());
  const auto namedOnScreen = [&] {
    std::map<std::string, int> found;
    if (Element app = application()) {
      for (const Element& child : app.children()) collectNamedOnScreen(child, found);
    }
    return found;
  };
  std::map<std::string, int> before;
  ASSERT_TRUE(waitUntil(
      [&] {
        before = namedOnScreen();
        return before.contains("Bible");
      },
      20s))
      << "the cover's face begins with its Bible entry";
  wheel(showingNamed(ATSPI_ROLE_PUSH_BUTTON, "Bible").extents()->middle(), 5);
  std::map<std::string, int> after;
  std::vector<std::string> cameIntoView;
  EXPECT_TRUE(waitUntil(
      [&] {
        after = namedOnScreen();
        cameIntoView.clear();
        for (const auto& [name, top] : after) {
          if (!before.contains(name)) cameIntoView.push_back(name);
        }
        return !cameIntoView.empty();
      },
      10s))
      << "entries below the end of the screen came into view";
  EXPECT_TRUE(!after.contains("Bible") || after.at("Bible") < before.at("Bible"))
      << "the Bible entry moved up from " << before.at("Bible") << " to " << after.at("Bible");

  // Its back control brings the home back.
  Element back = showing([](const Element& node) {
    return node.role() == ATSPI_ROLE_PUSH_BUTTON && node.name().find("Home") != std::string::npos;
  });
  ASSERT_TRUE(back) << "the page has a control back to the home";
  click(back.extents()->middle());
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(showingNamed(ATSPI_ROLE_PUSH_BUTTON, "Temple")); }, 20s))
      << "the home is back";
  EXPECT_FALSE(showing(isTempleSuiteTitle));


  // Tab reaches the Temple button; Return opens its page; Alt+Left goes back.
  Element focused;
  for (int tab = 0; tab < 30 && !(focused && focused.name() == "Temple"); ++tab) {
    key(XK_Tab);
    waitUntil(
        [&] {
          return static_cast<bool>(focused = showing([](const Element& node) {
                                     return node.role() == ATSPI_ROLE_PUSH_BUTTON && node.has(ATSPI_STATE_FOCUSED);
                                   }));
        },
        2s);
  }
  ASSERT_TRUE(focused && focused.name() == "Temple") << "Tab gave the Temple button the focus";
  key(XK_Return);
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(showing(isTempleSuiteTitle)); }, 20s))
      << "Return opened the temple suite's page";
  key(XK_Left, XK_Alt_L);
  ASSERT_TRUE(waitUntil([&] { return !showing(isTempleSuiteTitle); }, 20s)) << "Alt+Left went back";

  // Closing the window ends the program, which exits cleanly: the sanitizers' checks at its
  // exit (leaks among them) found nothing (their report is in the program's output above).
  closeShellWindow();
  EXPECT_EQ(shell_->waitForEnd(60s), 0) << "the shell ended cleanly once its window was closed";
}

}  // namespace
