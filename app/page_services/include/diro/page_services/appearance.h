#pragma once

// The shell appearance (dream or awake), its controller and scope. Nothing in the system
// changes it from dream during a run; pages ask the scope which colour variant to use.

#include <diro/platform/task.h>
#include <diro/platform/change_notifier.h>
#include <diro/ui/scope.h>

#include <filesystem>
#include <memory>

namespace diro::page_services {

enum class DiroAppearance { dream, awake };

class DiroAppearanceController : public platform::ChangeNotifier {
 public:
  explicit DiroAppearanceController(DiroAppearance value = DiroAppearance::dream) : value_(value) {}

  // The appearance is not kept between runs: the file is not read and the controller holds
  // dream.
  static platform::Task<std::shared_ptr<DiroAppearanceController>> restore(std::filesystem::path file);

  DiroAppearance value() const { return value_; }
  void setValue(DiroAppearance value);

 private:
  DiroAppearance value_;
};

class DiroAppearanceScope {
 public:
  static ui::ScopeAttachment attach(Gtk::Widget& host, DiroAppearanceController& controller) {
    return ui::Scope<DiroAppearanceController>::attach(host, controller);
  }
  static DiroAppearanceController* maybeOf(const Gtk::Widget& context) {
    return ui::Scope<DiroAppearanceController>::maybeOf(context);
  }
  static bool isAwake(const Gtk::Widget& context) {
    DiroAppearanceController* controller = maybeOf(context);
    return controller && controller->value() == DiroAppearance::awake;
  }
  static bool usesRefinedPresentation(const Gtk::Widget& context) { return maybeOf(context) != nullptr; }
};

}  // namespace diro::page_services
