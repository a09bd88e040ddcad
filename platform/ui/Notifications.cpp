/*
 * Sends a notification to the session bus without waiting for the reply, and writes it to the log
 * when the bus is missing or the call fails. An installed hook takes the notification instead, and
 * nothing is then sent or logged here.
 */
#include "platform/ui/Notifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>
#include <QVariantMap>

#include <mutex>

#include "platform/Log.h"

namespace platform::ui {
namespace {

std::mutex hookMutex;
std::function<void(const UserNotification&)>& hookRef() {
  static std::function<void(const UserNotification&)> hook;
  return hook;
}

// Empty parts leave no separator behind: "Done", "Photos" and "3 copies" give "Done - Photos: 3
// copies", and without the subtitle "Done: 3 copies".
void logInstead(const UserNotification& n) {
  std::string line = n.title;
  if (!n.subtitle.empty()) line += " - " + n.subtitle;
  if (!n.informativeText.empty()) line += ": " + n.informativeText;
  platform::logLine(line);
}

}  // namespace

void setNotificationHook(std::function<void(const UserNotification&)> hook) {
  std::lock_guard lock(hookMutex);
  hookRef() = std::move(hook);
}

void deliverNotification(const UserNotification& n) {
  {
    std::lock_guard lock(hookMutex);
    // The hook runs with hookMutex held, so it must not call setNotificationHook or
    // deliverNotification itself: the mutex is not recursive.
    if (auto& hook = hookRef()) {
      hook(n);
      return;
    }
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    logInstead(n);
    return;
  }
  // The summary carries the title; a subtitle leads the body, as the service
  // has no field of its own for it.
  QString body = QString::fromUtf8(n.informativeText);
  if (!n.subtitle.empty()) body = QString::fromUtf8(n.subtitle) + "\n" + body;
  QVariantMap hints;
  hints.insert("sound-name", QStringLiteral("message-new-instant"));
  hints.insert("category", QStringLiteral("transfer.complete"));
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
  const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Twinsweep")
                                                                    : QCoreApplication::applicationName();
  // Argument order and types are fixed by the Notify signature, hence the explicit uint and int.
  // Id 0 replaces no earlier notification, and -1 leaves the display time to the service.
  call << app << uint(0) << QStringLiteral("twinsweep") << QString::fromUtf8(n.title) << body << QStringList()
       << hints << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
  // The lambda holds a copy of the notification, as the caller's may be gone by the time the reply
  // or the 5000 ms timeout arrives. The watcher has no parent, so it must delete itself here.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [n](QDBusPendingCallWatcher* w) {
    if (w->isError()) logInstead(n);
    w->deleteLater();
  });
}

}  // namespace platform::ui
