// A type named like one in scope_test.cpp, in an anonymous namespace of another file.
#include <diro/ui/scope.h>

namespace diro::ui {
namespace {
struct Presentation {
  int unrelated = 0;
};
Presentation other{42};
}  // namespace

ScopeAttachment attachOtherFilesPresentation(Gtk::Widget& host) {
  return Scope<Presentation>::attach(host, other);
}

bool otherFilesPresentationIsAt(const Gtk::Widget& widget) {
  return Scope<Presentation>::maybeOf(widget) == &other;
}

}  // namespace diro::ui
