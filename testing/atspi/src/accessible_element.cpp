/*
 * Reads an accessibility tree through blocking D-Bus calls, one round trip per question. The
 * element getters go through Element::call, directly or by way of Element::property; it turns each
 * failure into a null reply, which they turn into an empty result. One bus connection is opened on
 * first use and shared by all of them. The tree walks at the end are built on children() and
 * states(), so what they see is the tree as it answers during the walk, not a snapshot.
 */
#include <diro/testing/atspi/accessible_element.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace diro::testing::atspi {
namespace {

// Limits a single call, not a walk: a walk makes several calls for each element, and each has this
// long to answer.
constexpr int kCallTimeoutMs = 10000;

// Takes over the caller's reference to `value` and releases it. The text is copied first because
// g_variant_get_string returns a pointer into the variant.
std::string stringOf(GVariant* value) {
  if (!value) return "";
  std::string text = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  return text;
}

}  // namespace

GDBusConnection* accessibilityBus() {
  // The lambda runs on the first call only, and its result, null included, is kept for the rest of
  // the process. Callers borrow the connection and must not unref it.
  static GDBusConnection* bus = []() -> GDBusConnection* {
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session) return nullptr;
    // The accessibility bus is separate from the session bus; the session bus is only asked for
    // its address.
    GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    g_object_unref(session);
    if (!reply) return nullptr;
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    // `address` points into `reply`, so the reply is released only after connecting. The
    // message-bus flag makes GDBus register with the bus daemon, without which calls to named
    // owners would not be routed.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_variant_unref(reply);
    return connection;
  }();
  return bus;
}

bool States::has(AtspiStateType state) const {
  // The states are a bit set in 32-bit words: state 37 is bit 5 of word 1. A state beyond the
  // words received reads as not set, so a default States has none.
  const auto word = static_cast<std::size_t>(state) / 32;
  return word < words_.size() && (words_[word] & (1u << (static_cast<unsigned>(state) % 32)));
}

// Returns a reply the caller must unref, or null when there is no bus, the element is null, the
// call fails or times out, or the reply is not of `replyType`. That type check is what lets
// callers unpack with a matching format string unchecked.
GVariant* Element::call(const char* interface, const char* method, GVariant* arguments,
                        const char* replyType) const {
  GDBusConnection* bus = accessibilityBus();
  if (!bus || !*this) {
    // The arguments arrive as a floating reference that the D-Bus call would have consumed. With
    // no call made, they are sunk and released here, or they would leak.
    if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
    return nullptr;
  }
  return g_dbus_connection_call_sync(bus, owner_.c_str(), path_.c_str(), interface, method, arguments,
                                     G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                                     nullptr);
}

GVariant* Element::property(const char* interface, const char* name) const {
  GVariant* reply = call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name), "(v)");
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  // Takes the value out of its variant box with a reference of its own, so it outlives the reply;
  // the caller unrefs it.
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

std::string Element::name() const { return stringOf(property("org.a11y.atspi.Accessible", "Name")); }

std::string Element::description() const {
  return stringOf(property("org.a11y.atspi.Accessible", "Description"));
}

AtspiRole Element::role() const {
  GVariant* reply = call("org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)");
  // Stays the answer when the call fails, so a failed call cannot be taken for a real role.
  guint role = ATSPI_ROLE_INVALID;
  if (reply) {
    g_variant_get(reply, "(u)", &role);
    g_variant_unref(reply);
  }
  return static_cast<AtspiRole>(role);
}

std::string Element::roleName() const {
  GVariant* reply = call("org.a11y.atspi.Accessible", "GetRoleName", nullptr, "(s)");
  if (!reply) return "";
  const gchar* name = nullptr;
  g_variant_get(reply, "(&s)", &name);
  std::string text = name;
  g_variant_unref(reply);
  return text;
}

States Element::states() const {
  GVariant* reply = call("org.a11y.atspi.Accessible", "GetState", nullptr, "(au)");
  if (!reply) return States();
  GVariant* words = g_variant_get_child_value(reply, 0);
  gsize count = 0;
  const auto* bits = static_cast<const guint32*>(g_variant_get_fixed_array(words, &count, sizeof(guint32)));
  // `bits` points into `words`, so the copy must come before both unrefs.
  std::vector<std::uint32_t> copied(bits, bits + count);
  g_variant_unref(words);
  g_variant_unref(reply);
  return States(std::move(copied));
}

std::optional<Extents> Element::extents() const {
  GVariant* reply = call("org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", ATSPI_COORD_TYPE_SCREEN),
                         "((iiii))");
  if (!reply) return std::nullopt;
  Extents found;
  g_variant_get(reply, "((iiii))", &found.x, &found.y, &found.width, &found.height);
  g_variant_unref(reply);
  // A reply with zero or negative width or height counts as no extents, the same as a failed call.
  if (found.empty()) return std::nullopt;
  return found;
}

std::vector<Element> Element::children() const {
  std::vector<Element> found;
  GVariant* reply = call("org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
  if (!reply) return found;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(so))", &iter);
  const gchar* owner = nullptr;
  const gchar* path = nullptr;
  while (g_variant_iter_next(iter, "(&s&o)", &owner, &path)) found.emplace_back(owner, path);
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return found;
}

Element Element::parent() const {
  GVariant* value = property("org.a11y.atspi.Accessible", "Parent");
  if (!value) return Element();
  const gchar* owner = nullptr;
  const gchar* path = nullptr;
  g_variant_get(value, "(&s&o)", &owner, &path);
  Element found(owner, path);
  g_variant_unref(value);
  return found;
}

std::vector<std::string> Element::interfaces() const {
  std::vector<std::string> found;
  GVariant* reply = call("org.a11y.atspi.Accessible", "GetInterfaces", nullptr, "(as)");
  if (!reply) return found;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(as)", &iter);
  const gchar* name = nullptr;
  while (g_variant_iter_next(iter, "&s", &name)) found.emplace_back(name);
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return found;
}

bool Element::implements(const std::string& interface) const {
  const std::vector<std::string> all = interfaces();
  return std::find(all.begin(), all.end(), interface) != all.end();
}

// The order of the reply is kept, so a position in the result is the index doAction takes.
std::vector<ElementAction> Element::actions() const {
  std::vector<ElementAction> found;
  GVariant* reply = call("org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))");
  if (!reply) return found;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(sss))", &iter);
  const gchar* name = nullptr;
  const gchar* description = nullptr;
  // Read only because the format must match the whole tuple; the key binding is not kept.
  const gchar* keys = nullptr;
  while (g_variant_iter_next(iter, "(&s&s&s)", &name, &description, &keys)) found.push_back({name, description});
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return found;
}

bool Element::doAction(int index) const {
  GVariant* reply = call("org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", index), "(b)");
  if (!reply) return false;
  gboolean done = FALSE;
  g_variant_get(reply, "(b)", &done);
  g_variant_unref(reply);
  // False stands for both a refusal by the element and a call that failed.
  return done;
}

std::map<std::string, std::string> Element::attributes() const {
  std::map<std::string, std::string> found;
  GVariant* reply = call("org.a11y.atspi.Accessible", "GetAttributes", nullptr, "(a{ss})");
  if (!reply) return found;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a{ss})", &iter);
  const gchar* key = nullptr;
  const gchar* value = nullptr;
  while (g_variant_iter_next(iter, "{&s&s}", &key, &value)) found[key] = value;
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return found;
}

std::vector<Relation> Element::relations() const {
  std::vector<Relation> found;
  GVariant* reply = call("org.a11y.atspi.Accessible", "GetRelationSet", nullptr, "(a(ua(so)))");
  if (!reply) return found;
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(ua(so)))", &iter);
  guint type = 0;
  GVariantIter* targets = nullptr;
  // Each step allocates a fresh `targets` iterator for the inner array, which is why it is freed
  // inside the loop.
  while (g_variant_iter_next(iter, "(ua(so))", &type, &targets)) {
    Relation relation;
    relation.type = static_cast<AtspiRelationType>(type);
    const gchar* owner = nullptr;
    const gchar* path = nullptr;
    while (g_variant_iter_next(targets, "(&s&o)", &owner, &path)) relation.targets.emplace_back(owner, path);
    g_variant_iter_free(targets);
    found.push_back(std::move(relation));
  }
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return found;
}

// The optional keeps a real value of 0.0 apart from an element that has no value to give.
std::optional<double> Element::value() const {
  GVariant* value = property("org.a11y.atspi.Value", "CurrentValue");
  if (!value) return std::nullopt;
  const double current = g_variant_get_double(value);
  g_variant_unref(value);
  return current;
}

bool Element::setValue(double value) const {
  GVariant* reply = call("org.freedesktop.DBus.Properties", "Set",
                         g_variant_new("(ssv)", "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double(value)),
                         "()");
  if (!reply) return false;
  g_variant_unref(reply);
  // True means the element's owner accepted the request, not that the value is now exactly
  // `value`; value() reads what it became.
  return true;
}

Element applicationOfProcess(pid_t pid) {
  GDBusConnection* bus = accessibilityBus();
  if (!bus) return Element();
  // The children of the registry's root are the running applications.
  const Element registry("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root");
  for (const Element& app : registry.children()) {
    // The bus daemon itself is asked which process holds the connection, so the match does not
    // depend on what the application says of itself.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                  g_variant_new("(s)", app.owner().c_str()), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    // An application may leave the bus between the listing and this question; it is skipped and
    // the search goes on.
    if (!reply) continue;
    guint owner = 0;
    g_variant_get(reply, "(u)", &owner);
    g_variant_unref(reply);
    if (owner == static_cast<guint>(pid)) return app;
  }
  return Element();
}

bool reachable(const States& states, bool inShownScroller) {
  // A row that is visible but not showing is reached inside a shown scroll pane and passed over
  // anywhere else.
  return states.has(ATSPI_STATE_SHOWING) || (inShownScroller && states.has(ATSPI_STATE_VISIBLE));
}

namespace {

bool scrolls(AtspiRole role) { return role == ATSPI_ROLE_SCROLL_PANE || role == ATSPI_ROLE_VIEWPORT; }

// Stops, with true, once `visit` says so.
bool walkReachable(const Element& parent, bool inShownScroller, const std::function<bool(const Element&, bool&)>& visit) {
  for (const Element& child : parent.children()) {
    const States states = child.states();
    // Skips the whole subtree, so a showing element under an unreached parent is not found.
    if (!reachable(states, inShownScroller)) continue;
    bool below = true;
    if (visit(child, below)) return true;
    // Once inside a shown scroller, all levels below inherit it: in a showing scroll pane, a list
    // and its rows that are only visible are all reached. The role costs another call, so it is
    // asked last, and only when the answer still depends on it.
    const bool scroller = inShownScroller || (states.has(ATSPI_STATE_SHOWING) && scrolls(child.role()));
    if (below && walkReachable(child, scroller, visit)) return true;
  }
  return false;
}

}  // namespace

void forEachReachable(const Element& root, const std::function<bool(const Element&)>& visit) {
  walkReachable(root, false, [&](const Element& element, bool& below) {
    // The visitor's answer only steers the descent; returning false keeps the walk going to the
    // next sibling.
    below = visit(element);
    return false;
  });
}

Element findReachable(const Element& root, const std::function<bool(const Element&)>& match) {
  Element found;
  walkReachable(root, false, [&](const Element& element, bool&) {
    // `below` keeps its default of true, so the search goes under elements that do not match. A
    // match ends the walk at all levels.
    if (!match(element)) return false;
    found = element;
    return true;
  });
  return found;
}

Element findShowing(const Element& root, const std::function<bool(const Element&)>& match) {
  for (const Element& child : root.children()) {
    // Stricter than findReachable: there is no exception for scrolled-out content, and nothing
    // below an element that is not showing is looked at.
    if (!child.has(ATSPI_STATE_SHOWING)) continue;
    if (match(child)) return child;
    if (Element found = findShowing(child, match)) return found;
  }
  return Element();
}

void whileMainLoopRuns(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Set after `failure` is written and before the wakeup, so the loop finds it true once woken.
    done = true;
    // The loop may be blocked with no event due, and would not look at `done` again by itself. A
    // wakeup sent before it blocks is not lost: the next iteration then returns at once.
    g_main_context_wakeup(nullptr);
  });
  while (!done) g_main_context_iteration(nullptr, TRUE);
  worker.join();
  // Read only after the join, when the worker can no longer write it, and rethrown on the calling
  // thread.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace diro::testing::atspi
