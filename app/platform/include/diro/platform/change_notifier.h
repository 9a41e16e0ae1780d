#pragma once

// ChangeNotifier: the base of every service, controller and value that screens listen to.
//
//   class Counter : public ChangeNotifier {
//    public:
//     void increment() { ++count_; notifyListeners(); }
//   };
//   Subscription s = counter.listen([&] { rebuild(); });

#include <diro/platform/listener_list.h>

#include <functional>
#include <memory>

namespace diro::platform {

class Listenable {
 public:
  virtual ~Listenable() = default;
  virtual ListenerId addListener(std::function<void()> listener) = 0;
  virtual void removeListener(ListenerId id) = 0;
  // addListener with a Subscription that removes the listener when it goes away.
  virtual Subscription listen(std::function<void()> listener) = 0;
};

class ChangeNotifier : public Listenable {
 public:
  ChangeNotifier();
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;
  ~ChangeNotifier() override;

  // Throws StateError after dispose().
  ListenerId addListener(std::function<void()> listener) override;
  // Removing an unknown listener, or after dispose(), does nothing.
  void removeListener(ListenerId id) override;
  Subscription listen(std::function<void()> listener) override;

  bool hasListeners() const;
  // Releases every listener; later notifications and additions are programming errors.
  // Calling it again does nothing.
  void dispose();
  bool isDisposed() const;

 protected:
  // Calls every listener; throws StateError after dispose().
  void notifyListeners();

 private:
  void requireNotDisposed() const;
  std::shared_ptr<detail::ListenerList<>> listeners_;
};

}  // namespace diro::platform
