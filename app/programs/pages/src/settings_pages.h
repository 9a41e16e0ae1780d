#pragma once

// The two settings pages of Diagnostics & Settings. System Settings shows Notification 3D and
// Temple Bells and leads on to System Sounds; Temple Settings shows Temple Bells alone (the
// same setting). Each page keeps its own copy of the values it was opened with and changes it
// at once when the user flips a switch; both switches of the page stay disabled until the
// program's writer answers, and its answer becomes the page's one status line. Each is a
// canonical page whose back gesture pops it.
//
// Keys: "system-settings-list", "system-settings-notification-3d", "system-settings-temple-bells"
// (their rows "-row"), "system-settings-open-system-sounds", "system-settings-status";
// "temple-settings-list", "temple-settings-bells", "temple-settings-status".

#include <diro/platform/lifetime.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/programs/canonical_settings.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

// What a settings page shows of its last write.
struct SettingsPageStatus {
  std::optional<std::string> message;
  bool positive = false;
};

class DiroSystemSettingsPage : public Gtk::Box {
 public:
  DiroSystemSettingsPage(bool notification3d, bool templeBells, DiroCanonicalProfileAdapters adapters,
                         DiroCanonicalSettingWriter writeNotification3d, DiroCanonicalSettingWriter writeTempleBells,
                         std::function<void()> onHome);
  ~DiroSystemSettingsPage() override;

  bool notification3d() const { return notification3d_; }
  bool templeBells() const { return templeBells_; }
  bool writing() const { return writing_; }

 private:
  void change(bool DiroSystemSettingsPage::*field, const DiroCanonicalSettingWriter& writer, bool value);
  platform::Task<void> write(DiroCanonicalSettingWriter writer, bool value);
  void openSystemSounds();
  void describe();

  bool notification3d_;
  bool templeBells_;
  DiroCanonicalProfileAdapters adapters_;
  DiroCanonicalSettingWriter writeNotification3d_;
  DiroCanonicalSettingWriter writeTempleBells_;
  std::function<void()> onHome_;
  bool writing_ = false;
  SettingsPageStatus status_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  platform::Lifetime lifetime_;
};

class DiroTempleSettingsPage : public Gtk::Box {
 public:
  DiroTempleSettingsPage(bool templeBells, DiroCanonicalSettingWriter writeTempleBells, std::function<void()> onHome);
  ~DiroTempleSettingsPage() override;

  bool enabled() const { return enabled_; }
  bool writing() const { return writing_; }

 private:
  void change(bool value);
  platform::Task<void> write(bool value);
  void describe();

  bool enabled_;
  DiroCanonicalSettingWriter writeTempleBells_;
  bool writing_ = false;
  SettingsPageStatus status_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::programs
