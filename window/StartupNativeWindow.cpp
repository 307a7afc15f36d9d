#include "window/StartupNativeWindow.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <xcb/xproto.h>

namespace tanrelo {

namespace {

class WindowDestroyedFilter : public QAbstractNativeEventFilter {
 public:
  explicit WindowDestroyedFilter(QWidget& form) : form_(&form) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || form_.isNull()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (!form_->testAttribute(Qt::WA_WState_Created) || destroyed->window != form_->internalWinId()) {
      return false;
    }
    // Another client destroyed the window: nothing is left to show or to
    // close, so the loop ends as after the close box.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return false;
  }

 private:
  QPointer<QWidget> form_;
};

}  // namespace

void QuitWhenWindowDestroyed(QWidget& form) {
  // Lives as long as the application: the filter is removed with it.
  static WindowDestroyedFilter* filter = nullptr;
  if (filter == nullptr) {
    filter = new WindowDestroyedFilter(form);
    QCoreApplication::instance()->installNativeEventFilter(filter);
  }
}

}  // namespace tanrelo
