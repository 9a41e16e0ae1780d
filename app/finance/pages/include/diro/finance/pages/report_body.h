#pragma once

// ZuVaderezuzReportBody: one Summary report in a column: the summary, the four sections, the
// investors' table, the evidence dates and the market sources as buttons. A source opens only
// when it is an https address; a failure to open it shows a snack bar while the body is shown.

#include <diro/finance/vav_everizire_dazore.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <functional>
#include <string>

namespace diro::finance {

// Hands an https address to the computer's browser; completes once it has.
using ZuVaderezuzOpenSource = std::function<platform::Task<void>(std::string url)>;

class ZuVaderezuzReportBody : public Gtk::Box {
 public:
  ZuVaderezuzReportBody(const VavEverizireDazore& report, ZuVaderezuzOpenSource openSource);

  // The date line of the report: the ISO-8601 UTC text of `value`, or "Not supplied".
  static std::string dateText(const platform::OrderedJson& value);

 private:
  static std::string shownStatus(const platform::OrderedJson& evidence);
  void addText(const std::string& text, const char* styleClass = nullptr);
  void addSection(const char* heading, const platform::OrderedJson& items);
  void addSource(const platform::OrderedJson& source);

  ZuVaderezuzOpenSource openSource_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::finance
