#pragma once
// The review-and-remove sheet: the selected copies, each of which can be
// taken out, and "Remove Selected", which confirms the method and runs it.
// Copies that could not be removed are reported afterwards, with the reason.
#include <QDialog>
#include <QPointer>
#include <cstddef>

#include "engine/ScanState.h"
#include "removal/Remover.h"

class QComboBox;
class QLabel;
class QListView;
class QPushButton;

namespace removal {

class SelectionModel;
class RemovalProgressSheet;
class RemovalWorker;

// The confirmation alert of one attempt: message, informative text, the
// method pop-up and, when groups would lose every copy, a warning line.
class ConfirmRemovalAlert : public QDialog {
  Q_OBJECT
 public:
  ConfirmRemovalAlert(size_t selectedCount, size_t groupsLosingEveryCopy, QWidget* parent);
  RemovalMethod chosenMethod() const;
  // Sets the texts for the method chosen in the pop-up.
  void chageAlertText();
  // Replace with Clone is offered only when a selected copy lies on a file
  // system that can share storage between files.
  void setCloneAvailable(bool available);

  QLabel* messageText = nullptr;
  QLabel* informativeText = nullptr;
  QLabel* lastCopyWarning = nullptr;
  QLabel* undoNote = nullptr;  // which methods can be undone
  QComboBox* methodPopUp = nullptr;
  QPushButton* yesButton = nullptr;
  QPushButton* noButton = nullptr;

 private:
  size_t count_;
  size_t losing_;
};

// Lists the copies a removal left in place and why.
class RemovalReport : public QDialog {
  Q_OBJECT
 public:
  RemovalReport(const std::vector<RemovalOutcome>& notRemoved, const std::vector<RemovalOutcome>& kept, QWidget* parent);
  QListView* list = nullptr;
  QLabel* heading = nullptr;
};

class DeletingPanel : public QDialog {
  Q_OBJECT
 public:
  DeletingPanel(engine::ScanState& state, Remover& remover, QWidget* parentWindow);
  ~DeletingPanel() override;

  // Shown as a sheet: modal to the main window only.
  void open() override;

  // The alert texts for a method and a selection of `count` copies.
  static QString messageTextFor(RemovalMethod method, size_t count);
  static QString informativeTextFor(RemovalMethod method, size_t count);
  // The added line when `groups` groups would keep no copy; empty when none
  // would or the method keeps one.
  static QString lastCopyTextFor(RemovalMethod method, size_t groups);

  void loadAllData();
  void removefromlist(int64_t row);
  void removeSelectedFiles();
  void closewindow();
  // Starts the method chosen in the alert on a worker thread behind a
  // progress sheet; when the disk work is over, updates the lists here and
  // reports what stayed (removalFinished).
  void runRemoval(RemovalMethod method);
  bool isRemoving() const;
  // Quitting: stops between copies and waits for the one in hand; the lists
  // are left as they are.
  void stopRemoval();
  // The remove button of a row, in the list's viewport.
  QRect removeButtonRect(int64_t row) const;

  // The host closes the sheet itself after a removal (to show the completion
  // panel over it first).
  bool staysOpenAfterRemoval = false;

  QPointer<ConfirmRemovalAlert> alertConform;
  QPointer<RemovalReport> report;
  QPointer<RemovalProgressSheet> progressSheet;
  QListView* tableDeletefileList = nullptr;  // tag 20
  QPushButton* tDelete = nullptr;
  QPushButton* back = nullptr;
  QLabel* summary = nullptr;

 signals:
  // After a confirmed removal has run (the sheet is closed by then).
  void removalFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  engine::ScanState& state_;
  Remover& remover_;
  QPointer<QWidget> parentWindow_;
  SelectionModel* model_ = nullptr;
  bool ending_ = false;  // the sheet is on its way out
  RemovalWorker* worker_ = nullptr;
  RemovalMethod runningMethod_ = RemovalMethod::MoveToTrash;  // the run the worker is doing
  void finishRemoval();
};

}  // namespace removal

// The application controller and the classic window name the sheet as is.
using removal::DeletingPanel;
