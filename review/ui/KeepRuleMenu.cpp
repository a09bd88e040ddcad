/*
 * Adds the folder rule, the shared-storage switch and the two date choices to a menu, and connects
 * each to the ResultList. The list is captured by reference, so it must outlive both the menu and
 * an open folder dialog.
 */
#include "review/ui/KeepRuleMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>

#include "platform/Paths.h"
#include "review/ResultList.h"

namespace review {

// Returns as soon as the dialog is open; done runs later, once a folder is accepted, and not at
// all on cancel.
void chooseKeepFolder(QWidget* parent, std::function<void(const std::string&)> done) {
  auto* dialog = new QFileDialog(parent, QObject::tr("Keep Copies in Folder"));
  dialog->setObjectName(QStringLiteral("keepFolderDialog"));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setLabelText(QFileDialog::Accept, QObject::tr("Choose"));
  // The dialog is on the heap and deletes itself on closing, which also drops the connection
  // holding done.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done = std::move(done)](const QString& folder) {
    if (!folder.isEmpty()) done(platform::absoluteNormalPath(QFile::encodeName(folder).toStdString()));
  });
  dialog->open();
}

void addKeepRuleItems(QMenu* menu, ResultList& list, QWidget* dialogParent) {
  QAction* inFolder = menu->addAction(QObject::tr("Keep copies in folder…"));
  inFolder->setObjectName(QStringLiteral("keepInFolder"));
  inFolder->setToolTip(QObject::tr("Keep the copies inside a folder you choose and select the others"));
  QObject::connect(inFolder, &QAction::triggered, menu, [&list, dialogParent] {
    chooseKeepFolder(dialogParent, [&list](const std::string& folder) { list.keepInFolders({folder}); });
  });

  QAction* shared = menu->addAction(QObject::tr("Also Select Copies Sharing Storage"));
  shared->setObjectName(QStringLiteral("includeShared"));
  shared->setCheckable(true);
  shared->setToolTip(QObject::tr("Clones of the kept copy on copy-on-write disks take no space of their own"));
  QObject::connect(shared, &QAction::toggled, menu, [&list](bool on) { list.includeShared = on; });

  menu->addSeparator();
  auto* dates = new QActionGroup(menu);
  const std::pair<engine::DateBasis, QString> choices[] = {
      {engine::DateBasis::Created, QObject::tr("Newest and Oldest by Creation Date")},
      {engine::DateBasis::Modified, QObject::tr("Newest and Oldest by Modification Date")},
  };
  // The object names set here are what the aboutToShow handler tells the two actions apart by, so
  // the names must change in both places.
  for (const auto& [basis, title] : choices) {
    QAction* a = menu->addAction(title);
    a->setObjectName(basis == engine::DateBasis::Created ? QStringLiteral("keepByCreated") : QStringLiteral("keepByModified"));
    a->setCheckable(true);
    a->setActionGroup(dates);
    // triggered, unlike toggled, does not fire on setChecked, so refreshing the marks below never
    // calls setKeepBy. The init-capture copies basis, a structured binding that C++17 cannot
    // capture by name.
    QObject::connect(a, &QAction::triggered, menu, [&list, basis = basis] { list.setKeepBy(basis); });
  }
  // The stored choice may change between openings (another window, a reset).
  QObject::connect(menu, &QMenu::aboutToShow, menu, [&list, dates] {
    // An action is checked when "is the Created item" equals "the list goes by Created". With
    // Modified stored, the first gives true == false, unchecked, and the second false == false,
    // checked.
    for (QAction* a : dates->actions())
      a->setChecked((a->objectName() == QLatin1String("keepByCreated")) == (list.keepBy == engine::DateBasis::Created));
  });
}

}  // namespace review
