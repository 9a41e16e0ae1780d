#pragma once

// The text scale of every page (1.0 to 1.5), read once at start-up from
// ~/.local/share/diro/text-size, with its controller and scope.

#include <diro/platform/task.h>
#include <diro/platform/change_notifier.h>
#include <diro/ui/scope.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace diro::page_services {

class DiroTextSizeController : public platform::ChangeNotifier {
 public:
  static constexpr double kMinimum = 1.0;
  static constexpr double kMaximum = 1.5;

  DiroTextSizeController(double value, std::filesystem::path file);

  // Never fails: a missing or broken file gives 1.0.
  static platform::Task<std::shared_ptr<DiroTextSizeController>> restore(std::filesystem::path file);
  // The scale a file's text gives (see restore).
  static double scaleFromText(std::optional<std::string_view> text);

  double value() const { return value_; }
  const std::filesystem::path& file() const { return file_; }
  // Clamped to 1.0..1.5.
  void setValue(double value);

 private:
  double value_;
  std::filesystem::path file_;
};

class DiroTextSizeScope {
 public:
  static ui::ScopeAttachment attach(Gtk::Widget& host, DiroTextSizeController& controller) {
    return ui::Scope<DiroTextSizeController>::attach(host, controller);
  }
  static DiroTextSizeController* maybeOf(const Gtk::Widget& context) {
    return ui::Scope<DiroTextSizeController>::maybeOf(context);
  }
};

}  // namespace diro::page_services
