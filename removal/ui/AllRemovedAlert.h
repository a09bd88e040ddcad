#pragma once
// The notice that a removal left no duplicate group: an application-modal
// alert with the message "Alert" and the informative text "Successfully
// removed all duplicates.", shown without waiting for it.
class QMessageBox;
class QWidget;

namespace removal {

QMessageBox* showAllRemovedAlert(QWidget* parent);

}  // namespace removal
