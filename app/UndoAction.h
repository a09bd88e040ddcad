#pragma once
// Edit ▸ Undo Last Removal: runs the undo of the last removal run and shows,
// item by item, what came back and what did not and why.
#include <QDialog>

#include "removal/Undo.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace app {

class UndoResultDialog : public QDialog {
  Q_OBJECT
 public:
  UndoResultDialog(const removal::UndoReport& report, QWidget* parent);

  QLabel* heading = nullptr;
  QLabel* note = nullptr;  // restored items are not put back into the results
  QListWidget* list = nullptr;
  QPushButton* okButton = nullptr;
};

QString undoMenuTitle();

// Whether the journal holds a run the undo would take.
bool canUndoLastRemoval();

// Undoes the last run and opens the result over `parent`, window-modal.
UndoResultDialog* undoLastRemoval(QWidget* parent);

}  // namespace app
