#pragma once

// Interaction states of a control and values that depend on them. A StateValue is an ordered
// list of rules: the first rule whose states are all present answers, else `otherwise`. Being
// plain data, two equal themes compare equal, and the style-sheet translator can write each rule
// as a pseudo-class selector.

#include <gtkmm/enums.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace diro::ui {

enum class WidgetState : unsigned {
  hovered = 1u << 0,
  focused = 1u << 1,
  pressed = 1u << 2,
  selected = 1u << 3,
  disabled = 1u << 4,
  error = 1u << 5,
};

class WidgetStates {
 public:
  constexpr WidgetStates() = default;
  constexpr WidgetStates(std::initializer_list<WidgetState> states) {
    for (WidgetState s : states) bits_ |= static_cast<unsigned>(s);
  }
  constexpr bool has(WidgetState state) const { return (bits_ & static_cast<unsigned>(state)) != 0; }
  constexpr bool containsAll(WidgetStates other) const { return (bits_ & other.bits_) == other.bits_; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr unsigned bits() const { return bits_; }
  constexpr WidgetStates with(WidgetState state) const {
    WidgetStates s = *this;
    s.bits_ |= static_cast<unsigned>(state);
    return s;
  }
  constexpr bool operator==(const WidgetStates&) const = default;

  // The states GTK reports for a widget (`error` is never among them).
  static WidgetStates fromGtk(Gtk::StateFlags flags);

 private:
  unsigned bits_ = 0;
};

template <class T>
struct StateValue {
  struct Rule {
    WidgetStates when;
    T value;
    bool operator==(const Rule&) const = default;
  };
  std::vector<Rule> rules;
  T otherwise{};

  // The same value in every state.
  static StateValue all(T value) { return StateValue{{}, std::move(value)}; }

  const T& resolve(WidgetStates states) const {
    for (const Rule& rule : rules) {
      if (states.containsAll(rule.when)) return rule.value;
    }
    return otherwise;
  }

  bool operator==(const StateValue&) const = default;
};

}  // namespace diro::ui
