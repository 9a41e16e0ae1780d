#pragma once

// DiroTextSizeBox: the box around every page (key "diro-text-size-scope") whose font size is the
// text-size controller's scale, followed as it changes. It is also where pages find the
// controller (DiroTextSizeScope).

#include <diro/page_services/text_size.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/cssprovider.h>
#include <gtkmm/eventbox.h>

namespace diro::shell {

class DiroTextSizeBox : public Gtk::EventBox {
 public:
  explicit DiroTextSizeBox(page_services::DiroTextSizeController& controller);
  ~DiroTextSizeBox() override;

 private:
  void apply();

  page_services::DiroTextSizeController& controller_;
  Glib::RefPtr<Gtk::CssProvider> provider_;
  ui::ScopeAttachment scope_;
  platform::Subscription changes_;
};

}  // namespace diro::shell
