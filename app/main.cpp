// The desktop application: one window, one controller, one running copy.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/Translations.h"
#include "platform/Paths.h"
#include "platform/ProcessLimits.h"
#include "platform/UserDefaults.h"
#include "resources/Images.h"
#include "Version.h"

namespace {

// A second launch hands over to the running copy, which comes to the front.
// Without a session bus every launch runs on its own.
constexpr const char* kService = "io.github.quillmere.Twinsweep";
constexpr const char* kObject = "/io/github/quillmere/Twinsweep";

// The object that later launches call over D-Bus. Its interface name must equal kService, because
// handOverToRunningCopy passes that constant as service and interface alike.
class Reopener : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.quillmere.Twinsweep")

 public:
  explicit Reopener(AppDelegate& delegate) : delegate_(delegate) {}

 public slots:
  void reopen() { delegate_.applicationShouldHandleReopen(); }
  // Folders given to a later launch, as bytes.
  void openFolders(const QByteArrayList& folders) {
    // The window comes forward first, then the folders are added.
    delegate_.applicationShouldHandleReopen();
    commandline::openFolders(delegate_, commandline::fromBus(folders));
  }

 private:
  AppDelegate& delegate_;
};

// True only when the running copy replied. An error or no answer within 2000 ms gives false, and
// the caller then starts as a full application of its own.
bool handOverToRunningCopy(const std::vector<std::string>& folders) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kService)) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kService, folders.empty() ? "reopen" : "openFolders");
  if (!folders.empty()) call << QVariant::fromValue(commandline::toBus(folders));
  const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

int main(int argc, char** argv) {
  platform::fixLargeAllocations();
  platform::ignoreRelativeXdgFolders();
  platform::raiseDescriptorLimit();
  // A command line answered here returns before QApplication is constructed, so it needs no
  // display.
  if (const auto status = commandline::answerWithoutWindow(argc, argv)) return *status;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Twinsweep");
  QApplication::setOrganizationName("Twinsweep");
  QApplication::setApplicationVersion(TWINSWEEP_VERSION);
  QApplication::setDesktopFileName("io.github.quillmere.Twinsweep");
  QApplication::setStyle("Fusion");
  QApplication::setWindowIcon(resources::appIcon());
  translations::install(app);
  // QApplication has taken its own options out of argv by now.
  const std::vector<std::string> folders = commandline::folderArguments(argc, argv);

  // Registered before the hand-over, which may put a QByteArrayList into a message.
  qDBusRegisterMetaType<QByteArrayList>();
  if (handOverToRunningCopy(folders)) return 0;

  AppDelegate delegate(platform::makeSystemUserDefaults());
  // Declared after the delegate it refers to, so it is destroyed first.
  Reopener reopener(delegate);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Registration fails if another launch took the name since the check above; this copy then runs
  // on without exporting the object.
  if (bus.isConnected() && bus.registerService(kService))
    bus.registerObject(kObject, &reopener, QDBusConnection::ExportAllSlots);
  // Shutdown runs as the event loop ends, while the delegate and the application both still exist.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&] { delegate.shutdown(); });
  delegate.launch();
  commandline::openFolders(delegate, folders);
  return app.exec();
}

#include "main.moc"
