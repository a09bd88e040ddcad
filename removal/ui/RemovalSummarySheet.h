#pragma once
#include <functional>
// What a removal will do and what it did: the figures in the confirmation
// and the review sheet, and the sheet after a run that left copies in place.
#include <QString>
#include <vector>

#include "engine/ScanState.h"
#include "removal/RemovalSummary.h"
#include "removal/ui/DeletingPanel.h"

class QListView;
class QPushButton;

namespace removal {

// "This frees 12.3 MB: 3 copies, 1 of them a folder." (Trash: once it is emptied.)
QString figuresText(RemovalMethod method, const RemovalFigures& figures);

// Adds the figures line to a confirmation (it follows the chosen method).
void showFiguresIn(ConfirmRemovalAlert* alert, const engine::ScanState& state);

// The review sheet's own line with the figures of the selection, before any method is chosen.
QString selectionFiguresText(const engine::ScanState& state);

// After a run that left copies in place: what was done, what stayed and why,
// Open Trash, and a place for Undo.
class RemovalSummarySheet : public RemovalReport {
  Q_OBJECT
 public:
  RemovalSummarySheet(RemovalMethod method, const std::vector<RemovalOutcome>& outcomes, QWidget* parent);
  QLabel* doneText = nullptr;
  QListView* doneList = nullptr;
  QPushButton* openTrashButton = nullptr;
  QPushButton* undoButton = nullptr;  // hidden until the journal can undo a run

  // Shows Undo, which runs `undo` over the sheet's parent after closing it.
  void offerUndo(std::function<void(QWidget* parent)> undo);
};

// What Undo on a summary sheet runs: the application's undo of the last run
// (set once at start; without it the button stays hidden).
void setSummaryUndoHandler(std::function<void(QWidget* parent)> undo);
const std::function<void(QWidget* parent)>& summaryUndoHandler();

}  // namespace removal
