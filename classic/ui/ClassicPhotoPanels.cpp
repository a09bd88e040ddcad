// The classic window's photo library panels.
#include "classic/ui/ClassicWindow.h"

#include <unistd.h>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QFileSystemModel>
#include <QVBoxLayout>

#include "classic/PhotoLibrary.h"
#include "classic/ui/ClassicGroupList.h"
#include "classic/ui/ClassicWindowParts.h"
#include "classic/ui/CongoPanel.h"
#include "classic/ui/PathDisplay.h"
#include "classic/ui/StatusWindow.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ui/FileActions.h"
#include "platform/ui/FileIcons.h"
#include "platform/ui/PreviewView.h"
#include "platform/ui/ViewAnimations.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"
#include "removal/ui/DeletingPanel.h"
#include "review/ui/GuiScheduler.h"

namespace classic::ui {
using namespace parts;

// --- photo libraries -------------------------------------------------------------

void ClassicWindow::ScanIphotoPictures() {
  // The alert only picks the kind of source. Its accepted handler then either scans the remembered
  // library at once or opens one of the two panels.
  if (PhotoLibPkg) PhotoLibPkg->deleteLater();
  auto* alert = new QDialog(this);
  PhotoLibPkg = alert;
  alert->setObjectName("PhotoLibPkg");
  alert->setWindowTitle(tr("Scan a Photo Library"));
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(alert);
  l->setContentsMargins(22, 18, 22, 14);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(alert);
  icon->setPixmap(resources::image("icn_photo").pixmap(56, 56));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* message = new QLabel(alert);
  message->setObjectName("messageText");
  QFont mf = message->font();
  mf.setBold(true);
  message->setFont(mf);
  auto* informative = new QLabel(alert);
  informative->setObjectName("informativeText");
  informative->setWordWrap(true);
  texts->addWidget(message);
  texts->addWidget(informative);
  auto* popup = new QComboBox(alert);
  popup->setObjectName("accessoryView");
  // These titles also serve as keys: the alert texts and the accepted handler compare against the
  // same constants, so a title changed or translated only here would match neither.
  popup->addItems({kIPhotoLibraryItem, kNewPhotoAppLibraryItem});
  popup->setFixedWidth(300);
  texts->addWidget(popup);
  row->addLayout(texts, 1);
  l->addLayout(row);
  auto* buttons = new QDialogButtonBox(alert);
  QPushButton* select = buttons->addButton(tr("Select"), QDialogButtonBox::AcceptRole);
  select->setObjectName("Select");
  select->setDefault(true);
  buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole)->setObjectName("Close");
  l->addWidget(buttons);
  // The libraries found on this system are named under their item's text.
  QStringList found;
  // Searched once while the alert is built; the lambda below takes its own copy of the list
  // because it outlives this function.
  for (const std::string& lib : photoManagerLibraries()) found << platform::ui::displayPath(lib);
  auto chageAlertText = [message, informative, found](const QString& title) {
    if (auto t = classic::chageAlertText(title.toStdString())) {
      message->setText(qs(t->message));
      QString text = qs(t->informative);
      if (title == QLatin1String(kNewPhotoAppLibraryItem) && !found.isEmpty())
        text += QLatin1Char('\n') + tr("Found here: %1").arg(found.join(QStringLiteral(", ")));
      informative->setText(text);
    }
  };
  // The combo box chose its first item before the signal was connected, so the first texts are
  // filled in by hand.
  chageAlertText(popup->currentText());
  connect(popup, &QComboBox::currentTextChanged, alert, chageAlertText);
  connect(buttons, &QDialogButtonBox::accepted, alert, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
  connect(alert, &QDialog::accepted, this, [this, popup] {
    if (popup->currentText() == QLatin1String(kIPhotoLibraryItem)) {
      // A remembered library that can still be read is scanned without a panel; with none, or an
      // unreadable one, the user has to choose again.
      if (auto lib = makeBookMarkURLAccessible(defaults_)) {
        iPhotoFolderURL = *lib;
        performiPhotoScan(iPhotoFolderURL);
      } else {
        iPhotoFolderURL.clear();
        // The zero timer lets this alert finish closing before the next dialog opens on the same
        // window.
        QTimer::singleShot(0, this, [this] { openIPhotoPanel(); });
      }
    } else {
      QTimer::singleShot(0, this, [this] { openOtherLibraryPanel(); });
    }
  });
  alert->open();
}

namespace {
// The restricted panel offers the Pictures folder and what is in it, the
// photo managers' library folders, and the folders above that lead to them.
class IPhotoFilter : public QSortFilterProxyModel {
 public:
  IPhotoFilter(std::array<std::string, 3> folders, std::vector<std::string> libraries, QObject* parent)
      : QSortFilterProxyModel(parent), folders_(std::move(folders)), libraries_(std::move(libraries)) {}
  // The row belongs to the source model, so the path is looked up there and not through the proxy.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fs) return true;
    const QString path = fs->filePath(fs->index(row, 0, parent));
    const std::string p = pathOf(path);
    // Ancestors of the allowed folders stay so the panel can reach them.
    for (const auto& f : folders_)
      if (f.rfind(p, 0) == 0) return true;
    for (const auto& f : libraries_)
      if (f.rfind(p, 0) == 0) return true;
    // Whatever is not an ancestor has to pass the panel's own test. An ancestor kept above can be
    // shown and still not be a valid choice: for a library "/data/photos/lib", the folder
    // "/data/photos" is listed only as the way there.
    return iPhotoPanelAccepts(p, folders_, libraries_);
  }

 private:
  std::array<std::string, 3> folders_;
  std::vector<std::string> libraries_;
};

// The panel names its accept button after what is selected ("Open" on a
// folder, which would only enter it); these panels choose folders too.
void keepChooseTitle(QFileDialog* dlg) {
  // Looks the button up on each call and does nothing when the dialog has no button box or no Open
  // button.
  auto fix = [dlg] {
    if (auto* box = dlg->findChild<QDialogButtonBox*>())
      if (QPushButton* b = box->button(QDialogButtonBox::Open)) b->setText(QObject::tr("Choose"));
  };
  // The zero timer puts the renaming after the dialog's own reaction to the same signal, which
  // would otherwise set its title last.
  QObject::connect(dlg, &QFileDialog::currentChanged, dlg, [fix] { QTimer::singleShot(0, fix); });
  QObject::connect(dlg, &QFileDialog::directoryEntered, dlg, [fix] { QTimer::singleShot(0, fix); });
  fix();
}
}  // namespace

void ClassicWindow::openIPhotoPanel() {
  const std::string pictures = picturesFolder();
  const auto folders = iPhotoFolderpath(pictures);
  auto* dlg = new ItemsDialog(this, tr("Select Pictures Folder"));
  dlg->setObjectName("iPhotoPanel");
  dlg->setFileMode(QFileDialog::ExistingFile);
  dlg->setLabelText(QFileDialog::Accept, tr("Choose"));
  const std::vector<std::string> libraries = photoManagerLibraries();
  // The dialog is the filter's parent and deletes it. The filter gets its own copies of both
  // lists, so they are still intact for validate below.
  dlg->setProxyModel(new IPhotoFilter(folders, libraries, dlg));
  dlg->setDirectory(shown(folders[0]));
  keepChooseTitle(dlg);
  // The filter only hides rows, and a path typed by hand is not a row, so the same test is handed
  // to the dialog as well.
  dlg->validate = [folders, libraries](const std::string& p) { return iPhotoPanelAccepts(p, folders, libraries); };
  connect(dlg, &QFileDialog::accepted, this, [this, dlg] {
    // front needs at least one chosen path, so this relies on the dialog not being accepted with
    // an empty choice.
    const std::string chosen = dlg->chosen.front();
    iPhotoFolderURL = chosen;
    // Stored before the scan starts, so the next use of the Pictures item can skip this panel
    // while the folder stays readable.
    storeIPhotoBookmark(defaults_, chosen);
    performiPhotoScan(chosen);
  });
  dlg->open();
}

void ClassicWindow::openOtherLibraryPanel() {
  auto* dlg = new ItemsDialog(this, tr("Select Pictures Folder"));
  dlg->setObjectName("otherLibraryPanel");
  dlg->setFileMode(QFileDialog::ExistingFile);  // one library at a time, as in the iPhoto panel
  dlg->setLabelText(QFileDialog::Accept, tr("Choose"));
  const std::vector<std::string> libraries = photoManagerLibraries();
  // Opens in the folder that holds the first library, where the library itself can be selected as
  // an entry; with no library found, it opens in Pictures.
  dlg->setDirectory(shown(libraries.empty() ? picturesFolder() : platform::stringByDeletingLastPathComponent(libraries[0])));
  keepChooseTitle(dlg);
  connect(dlg, &QFileDialog::accepted, this, [this, dlg] {
    // Replaces the photo sources, where performiPhotoScan adds to them. This choice is not stored,
    // so the panel asks each time.
    scanner_->PhotoDir = dlg->chosen;
    QTimer::singleShot(200, this, [this] {
      // The sources are read again after the delay, as they may have been emptied in the meantime.
      if (scanner_->PhotoDir.empty()) return;
      scanner_->photoScan = true;
      scanner_->scanStart();
    });
  });
  dlg->open();
}

void ClassicWindow::performiPhotoScan(const std::string& library) {
  // A library that cannot be read ends here with a log line only; the sources and the photoScan
  // flag stay as they were.
  if (::access(library.c_str(), R_OK) != 0) {
    platform::logLine("not availble");
    return;
  }
  // The source and the flag have to be in place before scanStart, which takes no arguments and
  // finds both in the scanner.
  scanner_->PhotoDir.push_back(library);
  scanner_->photoScan = true;
  scanner_->scanStart();
}

}  // namespace classic::ui
