#pragma once

// DiroTabHistory: the order of the tab host's retained tabs, without their pages. The tabs form
// one linear history, as in a web browser: the first tab is the home tab, one tab is active,
// opening a tab discards the tabs ahead of the active one, back and forward move the active
// tab without closing any. At most `maxTabs` are kept: beyond that the oldest tab after the
// home tab leaves. The host keeps what belongs to each tab, by id.

#include <cstddef>
#include <optional>
#include <vector>

namespace diro::shell {

class DiroTabHistory {
 public:
  explicit DiroTabHistory(std::size_t maxTabs) : maxTabs_(maxTabs) {}

  // Starts over with `home` as the only tab, active. Returns the tabs kept before, in order.
  std::vector<int> restart(int home);

  struct Opening {
    // The forward history that the new tab replaced, oldest first.
    std::vector<int> discarded;
    // The tabs that left to keep the bound, oldest first.
    std::vector<int> trimmed;
  };
  // Adds `id` after the active tab and makes it active.
  Opening open(int id);

  // Makes a kept tab active; false when `id` is not kept.
  bool select(int id);
  // Takes a tab out of the history (the active one stays active until another is selected);
  // false when it was not kept.
  bool remove(int id);

  // The tab before / after the active one, none at either end.
  std::optional<int> previous() const;
  std::optional<int> next() const;

  const std::vector<int>& ids() const { return ids_; }
  std::optional<int> active() const { return active_; }
  // The active tab's index, or none when it is not kept.
  std::optional<std::size_t> activeIndex() const;
  std::optional<std::size_t> indexOf(int id) const;
  bool isHome(int id) const { return !ids_.empty() && ids_.front() == id; }

 private:
  std::size_t maxTabs_;
  std::vector<int> ids_;
  std::optional<int> active_;
};

}  // namespace diro::shell
