/*
 * Hands paths to the desktop: reveals an item over D-Bus, opens it through QDesktopServices, or
 * shows the Trash. Each action tries its preferred route first, then a plainer one if it has any,
 * and ends in a logged message box when nothing answers. The hooks are looked at before the
 * desktop is reached, so a replaced action returns early. They are kept in one unguarded static,
 * so set them before the actions are in use.
 */
#include "platform/ui/FileActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Trash.h"
#include "platform/ui/FileIcons.h"

namespace platform::ui {

namespace {
FileActionHooks& hooks() {
  static FileActionHooks h;
  return h;
}

// The hook gets the percent-encoded form of the address, the same bytes a real handler would be
// given, rather than Qt's readable form.
bool openUrl(const QUrl& url) {
  if (hooks().openUrl) return hooks().openUrl(std::string(url.toEncoded().constData()));
  return QDesktopServices::openUrl(url);
}

// open() returns at once instead of running a nested event loop, so the box has to delete itself
// on closing; no caller keeps a pointer to it.
void tellNobodyAnswered(const QString& title, const QString& text) {
  platform::logf("%s", text.toUtf8().constData());
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, QApplication::activeWindow());
  box->setObjectName(QStringLiteral("fileActionFailed"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

void openContainingFolder(const std::string& path) {
  if (!openUrl(fileUrl(platform::stringByDeletingLastPathComponent(path))))
    tellNobodyAnswered(QObject::tr("Show in File Manager"),
                       QObject::tr("No file manager answered, so “%1” cannot be shown.").arg(displayPath(path)));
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
  // A percent-encoded URL is plain ASCII, so fromLatin1 loses nothing even when the path is not
  // valid UTF-8. The empty second argument is the startup id.
  call << QStringList{QString::fromLatin1(fileUrl(path).toEncoded())} << QString();
  // Asynchronous: activating a file manager can take a while, and the GUI must
  // not wait for it.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), qApp);
  // The path is captured by copy because the caller's string may be gone when the reply arrives.
  // No reply within 5000 ms also counts as an error and leads to the containing folder.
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
  if (!openUrl(fileUrl(path)))
    tellNobodyAnswered(QObject::tr("Open"),
                       QObject::tr("No application is set up to open “%1”.").arg(displayPath(path)));
}

void openTrash() {
  if (openUrl(QUrl(QStringLiteral("trash:///")))) return;
  // An empty answer means there is no folder to try, so the message follows directly. Trashed
  // items lie in the "files" subfolder of a Trash folder.
  const std::string folder = platform::trashFolderFor(platform::homeFolder());
  if (!folder.empty() && openUrl(fileUrl(folder + "/files"))) return;
  tellNobodyAnswered(QObject::tr("Open Trash"), QObject::tr("No file manager answered, so the Trash cannot be shown."));
}

}  // namespace platform::ui
