#include "platform/ui/FileActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QGuiApplication>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ui/FileIcons.h"

namespace platform::ui {

namespace {
FileActionHooks& hooks() {
  static FileActionHooks h;
  return h;
}

void openContainingFolder(const std::string& path) {
  QDesktopServices::openUrl(fileUrl(platform::stringByDeletingLastPathComponent(path)));
}
}  // namespace

void setFileActionHooks(FileActionHooks h) { hooks() = std::move(h); }

void activateFileViewerSelectingURLs(const std::string& path) {
  if (hooks().reveal) return hooks().reveal(path);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return openContainingFolder(path);
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QStringLiteral("org.freedesktop.FileManager1"),
                                                     QStringLiteral("ShowItems"));
  call << QStringList{QString::fromLatin1(fileUrl(path).toEncoded())} << QString();
  // Asynchronous: activating a file manager can take a while, and the GUI must
  // not wait for it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), qApp);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
    const QDBusPendingReply<> reply = *watcher;
    if (reply.isError()) {
      platform::logf("ShowItems failed: %s", reply.error().message().toUtf8().constData());
      openContainingFolder(path);
    }
    watcher->deleteLater();
  });
}

void openInExternalDefaultApp(const std::string& path) {
  if (hooks().open) return hooks().open(path);
  QDesktopServices::openUrl(fileUrl(path));
}

}  // namespace platform::ui
