/*
 * Builds an application-modal message box, shows it and returns at once, running no event loop of
 * its own.
 */
#include "removal/ui/AllRemovedAlert.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace removal {

QMessageBox* showAllRemovedAlert(QWidget* parent) {
  auto* box = new QMessageBox(QMessageBox::Information, QCoreApplication::translate("removal::AllRemovedAlert", "Twinsweep"),
                              QCoreApplication::translate("removal::AllRemovedAlert", "Alert"), QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("alert"));
  box->setInformativeText(QCoreApplication::translate("removal::AllRemovedAlert", "Successfully removed all duplicates."));
  box->setDefaultButton(QMessageBox::Ok);
  // Qt deletes the box once it is closed, so callers must not keep using the returned pointer
  // after that.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->show();  // open() would make it window-modal
  return box;
}

}  // namespace removal
