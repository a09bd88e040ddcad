// The main window's screens, toolbar and status area.
#include "app/AppDelegate.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>

#include "app/AppDelegateStyle.h"
#include "app/RatingPrompt.h"
#include "app/UndoAction.h"
#include "app/ResultsFileActions.h"
#include "app/mainView.h"
#include "app/progressView.h"
#include "app/toolBarView.h"
#include "platform/Log.h"
#include "resources/Images.h"
#include "review/SizeFormat.h"
#include "review/StatusText.h"

#include "app/preferences/PreferenceWindow.h"
#include "classic/ui/ClassicWindow.h"
#include "removal/ui/AllRemovedAlert.h"
#include "removal/ui/DeletingPanel.h"
#include "removal/ui/RemovalSummarySheet.h"
#include "review/ui/ResultsNotes.h"
#include "review/ui/resultView.h"

namespace {

// The words on each toolbar image, for screen readers and tooltips.
QString wordsOf(const QString& image) {
  // An image name without an entry gives an empty string, which setButton then sets as the
  // accessible name. A new image button therefore needs a line here as well as in makeToolbarItem.
  if (image == "btn_next_step_enable") return QCoreApplication::translate("AppDelegate", "Next");
  if (image == "btn_start_again") return QCoreApplication::translate("AppDelegate", "Start Again");
  if (image == "btn_move_to_trash") return QCoreApplication::translate("AppDelegate", "Move to Trash");
  if (image == "btn_new_scan") return QCoreApplication::translate("AppDelegate", "New Scan");
  return {};
}

// The text is escaped first and the line breaks are put in afterwards; the other way round the
// <br> tags would be escaped too and show up as text.
QString escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped().replace("\n", "<br>");
}

}  // namespace

// --- screens ---

void AppDelegate::makeWindowFor(int64_t n) {
  // Stored before the window check, so the screen number is known even while there is no window to
  // change.
  typewindow = n;
  if (n < 0 || n > 2) {
    platform::logLine("Not Found");
    return;
  }
  if (!window_) return;
  // Taken before showNormal, so the new window is centred on the place the user last saw, full
  // screen or maximized included.
  const QRect old = window_->geometry();
  // Screens 0 and 1 have a fixed size and cannot stay full screen or maximized; screen 2 may.
  if (n != 2 && (window_->isFullScreen() || window_->isMaximized())) window_->showNormal();
  containtView_->setCurrentIndex(static_cast<int>(n));

  QSize minSize, maxSize, newSize;
  // An equal minimum and maximum makes screens 0 and 1 unresizable; screen 2 can be resized
  // between its two limits.
  switch (n) {
    case 0:
      minSize = maxSize = newSize = QSize(540, 500);
      break;
    case 1:
      minSize = maxSize = newSize = QSize(540, 240);
      break;
    default: {
      minSize = QSize(900, 620);
      QScreen* screen = QGuiApplication::primaryScreen();
      // A screen smaller than the minimum still gets a usable window.
      maxSize = (screen ? screen->geometry().size() : QSize(0, 0)).expandedTo(minSize);
      // On a 1366x768 screen the maximum is 1366x768 and the window opens at 900x682. On an
      // 800x600 screen, or with no screen at all, the maximum becomes the minimum, 900x620, and
      // the window opens at that size.
      newSize = QSize(900, 682).boundedTo(maxSize);
      break;
    }
  }
  // Keeps the centre where it was. From 540x500 at (400, 200) to 900x682, x becomes 400 - 180 =
  // 220 and y becomes 200 - 91 = 109.
  const QPoint origin(old.x() + (old.width() - newSize.width()) / 2, old.y() + (old.height() - newSize.height()) / 2);
  // The limits of the previous screen are lifted before the geometry is set. With them in place, a
  // window fixed at 540x240 could not grow to 900x682. The new limits follow once the size fits
  // them.
  window_->setMinimumSize(0, 0);
  window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window_->setGeometry(QRect(origin, newSize));
  window_->setMinimumSize(minSize);
  window_->setMaximumSize(maxSize);
  // The keys work on the results from the start.
  if (auto* results = qobject_cast<review::resultView*>(resultViewObj_); results && n == 2) {
    results->duplicateListMain->setFocus(Qt::OtherFocusReason);
    // Handed over again each time the results come up, so the notes follow settings changed in the
    // meantime.
    results->notes->setPreferences(*settings_.current());
  }
  validateMenus();
}

// Sets both the look and the content of the button on each call, so nothing of the previous
// toolbar state is left over. A given image wins over the text, which is then ignored.
void AppDelegate::setButton(QPushButton* button, bool hidden, bool bordered, bool enable, const QString& image,
                            const QString& text, const QRect& frame) {
  button->setHidden(hidden);
  button->setFlat(!bordered);
  button->setStyleSheet(bordered ? appstyle::kBorderedStyle : appstyle::kBorderlessStyle);
  button->setEnabled(enable);
  if (!image.isEmpty()) {
    button->setIcon(resources::image(image));
    button->setIconSize(frame.size());
    // The words would otherwise be drawn beside the image; they live on in the accessible name.
    button->setText(QString());
    button->setAccessibleName(wordsOf(image));
  } else {
    button->setIcon(QIcon());
    button->setText(text);
    button->setAccessibleName(text);
  }
  // The item decides the vertical place; the frame gives x and the size.
  const QWidget* item = button->parentWidget();
  // The y of the frame is not used. A frame 28 high in an item 36 high gets y = 4, in an item 28
  // high y = 0. The item must therefore have its final size before setButton is called.
  const int y = item ? (item->height() - frame.height()) / 2 : button->y();
  button->setGeometry(frame.x(), y, frame.width(), frame.height());
}

// Puts the toolbar into state n. typetoolbar is also what the two button actions and
// setMainToolBarText switch on, so a new state needs a case in each of them.
void AppDelegate::makeToolbarItem(int64_t n) {
  typetoolbar = n;
  // Default sizes first; the states with a larger or wider next button override them before they
  // call setButton.
  nextItem_->setFixedSize(86, 28);
  backItem_->setFixedSize(90, 28);
  // Off for each state; state 1, where Start Scan is enabled, turns them on again. Left on, the
  // keys would stay active in states that do not expect them.
  for (auto* key : {returnKey_, enterKey_}) key->setEnabled(false);

  auto backHidden = [this] { setButton(backButton_, true, false, false, {}, {}, QRect(4, 0, 80, 28)); };
  switch (n) {
    case 0:
      nextItem_->setFixedSize(94, 36);
      setButton(nextButton_, false, true, false, {}, tr("Start Scan"), QRect(4, 0, 94 - 4, 36));
      backHidden();
      break;
    case 1:
      for (auto* key : {returnKey_, enterKey_}) key->setEnabled(true);
      nextItem_->setFixedSize(94, 36);
      setButton(nextButton_, false, true, true, {}, tr("Start Scan"), QRect(4, 0, 94 - 4, 36));
      backHidden();
      break;
    case 2:
      setButton(nextButton_, false, false, false, "btn_next_step_enable", {}, QRect(0, 0, 80, 28));
      backHidden();
      break;
    case 3:
      setButton(nextButton_, true, false, false, {}, {}, QRect(0, 0, 80, 28));
      setButton(backButton_, false, false, true, "btn_start_again", {}, QRect(4, 0, 80, 28));
      break;
    case 4:
      setButton(nextButton_, false, false, true, "btn_next_step_enable", {}, QRect(0, 0, 80, 28));
      backHidden();
      break;
    case 5:
    // States 5 and 6 differ in one thing: Move to Trash is enabled in 6 alone. Switching between
    // them follows whether anything is selected, as in results_file::openFrom.
    case 6:
      nextItem_->setFixedSize(122, 28);
      setButton(nextButton_, false, false, n == 6, "btn_move_to_trash", {}, QRect(0, 0, 120, 28));
      setButton(backButton_, false, false, true, "btn_new_scan", {}, QRect(5, 0, 84, 28));
      break;
    default:
      platform::logLine("Not Found");
      break;
  }
  // Comes after typetoolbar and the buttons are set, so a receiver that reads the state finds the
  // new one.
  emit toolBarText();
  validateMenus();
}

void AppDelegate::backButtonAction_toolbar() {
  // States 3, 5 and 6 are the ones in which makeToolbarItem shows the back button. A call in
  // another known state is logged and changes nothing.
  switch (typetoolbar) {
    case 3:
    case 5:
    case 6:
      startOver();
      break;
    case 0:
    case 1:
    case 2:
    case 4:
      platform::logLine("error");
      break;
    default:
      platform::logLine("Not Found");
  }
}

void AppDelegate::nextButtonAction_toolbar() {
  // In states 0, 3 and 5 the next button is disabled or hidden, so a call there is only logged.
  switch (typetoolbar) {
    case 1:
      beginScan(mainViewObj_->folderList);
      break;
    case 2:
      makeWindowFor(1);
      makeToolbarItem(2);
      break;
    case 4: {
      if (QLineEdit* search = searchField()) search->resize(100, search->height());
      // The list is filled before its screen is shown, and the toolbar starts in state 5, with
      // Move to Trash disabled.
      resultList_->getDiplayListAndReloadMainList();
      makeWindowFor(2);
      makeToolbarItem(5);
      break;
    }
    case 6:
      removeSelectedFiles();
      break;
    case 0:
    case 3:
    case 5:
      platform::logLine("error");
      break;
    default:
      platform::logLine("Not Found");
  }
}

void AppDelegate::startOver() {
  // The folders are cleared before reloadTable, so the table is rebuilt from the empty list. State
  // 0 then shows Start Scan disabled, as there is nothing to scan.
  mainViewObj_->folderList.clear();
  resetProgressTexts();
  makeWindowFor(0);
  mainViewObj_->reloadTable();
  makeToolbarItem(0);
}

void AppDelegate::resetProgressTexts() {
  progressViewObj_->scannCount()->setText("0");
  progressViewObj_->duplicateSize()->setText(tr("0 Byte"));
  progressViewObj_->duplicateCount()->setText("0");
  progressViewObj_->hashProgress()->clear();
}

// Moves the status area to the place that belongs to the toolbar state, then sets its text. Before
// a scan the text sits at 16 and the indicator at 66; in states 2 to 4 they sit at 8 and 28. The
// position checks keep a repeated call from starting a movement towards a place already reached.
void AppDelegate::setMainToolBarText() {
  toolBarView* bar = toolBarViewObj_;
  if (!bar) return;
  const int64_t n = typetoolbar;
  QProgressBar* indicator = bar->indicator();
  // Movements of the status area.
  switch (n) {
    case 0:
    case 1:
      if (n == 1 || bar->indicatorSpaceTop() == 28) indicator->hide();
      bar->setTextLeftSpace(8);
      if (bar->spaceFromTop() != 16) bar->animateSpaceFromTop(16);
      if (bar->indicatorSpaceTop() == 28) bar->animateIndicatorSpaceTop(66);
      break;
    case 2:
    case 3:
    case 4:
      indicator->show();
      if (n != 2) bar->setTextLeftSpace(8);
      if (bar->spaceFromTop() != 8) bar->animateSpaceFromTop(8);
      if (bar->indicatorSpaceTop() == 66) bar->animateIndicatorSpaceTop(28);
      break;
    case 5:
    case 6:
      indicator->hide();
      bar->setTextLeftSpace(8);
      // Coming from the 8 of states 2 to 4, the text jumps to 16 and slides back up to 8.5. From
      // another position, such as the 16 of state 0 when saved results are opened, it stays where
      // it is.
      if (bar->spaceFromTop() == 8) {
        bar->setSpaceFromTop(16);
        bar->animateSpaceFromTop(8.5);
      }
      if (bar->indicatorSpaceTop() == 28) bar->animateIndicatorSpaceTop(66);
      break;
    default:
      break;
  }

  const auto& c = state_.counters;
  const review::StatusText status =
      review::setMainToolBarText(n, c.totalDuplicateCount.load(), c.wastedSpaceDuplicates.load(),
                                 state_.duplicateSelectedArray.size());
  // The animated text is left entirely to setScanningAnimated; going on would overwrite it with a
  // still one.
  if (status.animate) {
    setScanningAnimated();
    return;
  }
  QLabel* text = bar->textProgress();
  text->setFont(toolBarView::fieldFont());
  text->setStyleSheet("color: #3c4046;");
  text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (status.style == review::StatusText::Style::TwoPart) {
    const QFont bold = toolBarView::boldFont(12.5);
    text->setTextFormat(Qt::RichText);
    // The size is filled in first and the two texts together in one call. A "%3" inside the bold
    // text is thus not mistaken for a place to fill. Both texts are escaped because the label
    // reads them as HTML.
    text->setText(QString("<div align=\"center\"><span style=\"font-weight:700; font-size:%1pt; color:black;\">%2</span>%3</div>")
                      .arg(bold.pointSizeF())
                      .arg(escaped(status.bold), escaped(status.instruction)));
  } else {
    // Set each time, since the label may still be in rich text mode from a two-part status.
    text->setTextFormat(Qt::PlainText);
    text->setText(QString::fromStdString(status.plain));
  }
}
