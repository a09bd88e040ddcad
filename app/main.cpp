// The desktop application: one window, one controller, one running copy.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "app/AppDelegate.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "resources/Images.h"

namespace {

// A second launch hands over to the running copy, which comes to the front.
// Without a session bus every launch runs on its own.
constexpr const char* kService = "io.github.twinsweep.Twinsweep";
constexpr const char* kObject = "/io/github/twinsweep/Twinsweep";

class Reopener : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.twinsweep.Twinsweep")

 public:
  explicit Reopener(AppDelegate& delegate) : delegate_(delegate) {}

 public slots:
  void reopen() { delegate_.applicationShouldHandleReopen(); }

 private:
  AppDelegate& delegate_;
};

bool handOverToRunningCopy() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kService)) return false;
  const QDBusMessage reply =
      bus.call(QDBusMessage::createMethodCall(kService, kObject, kService, "reopen"), QDBus::Block, 2000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ignoreRelativeXdgFolders();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Twinsweep");
  QApplication::setOrganizationName("Twinsweep");
  QApplication::setApplicationVersion(TWINSWEEP_VERSION);
  QApplication::setDesktopFileName("twinsweep");
  QApplication::setStyle("Fusion");
  QApplication::setWindowIcon(resources::image("twinsweep"));

  if (handOverToRunningCopy()) return 0;

  AppDelegate delegate(platform::makeSystemUserDefaults());
  Reopener reopener(delegate);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.registerService(kService))
    bus.registerObject(kObject, &reopener, QDBusConnection::ExportAllSlots);
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&] { delegate.shutdown(); });
  delegate.launch();
  return app.exec();
}

#include "main.moc"
