/*
 * Shows how many copies a removal took and the space that freed, and offers to share the result.
 * The figures are fixed when the panel is built, so its message is made once, while the share text
 * and its menu are made afresh on each press of Share. OK and Scan Again only emit signals: the
 * panel doesn't close itself on them, so whoever opens it must connect both and close it.
 */
#include "classic/ui/CongoPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "review/SizeFormat.h"

namespace classic::ui {

// Singular for exactly 1: n = 1 gives "1 duplicate item", while 0 and 2 give "items".
QString completionText(int64_t n, int64_t bytes) {
  return congoPanel::tr("You have successfully removed %1 duplicate %2 and freedup %3.")
      .arg(n)
      .arg(n == 1 ? congoPanel::tr("item") : congoPanel::tr("items"))
      .arg(QString::fromStdString(review::plainSizeString(bytes)));
}

// The address goes in last, since each arg() fills the lowest-numbered marker left: an escape such
// as %2F in it would be taken for marker %2 if another arg() followed.
QString shareText(int64_t n, const std::string& webPage) {
  return congoPanel::tr("I just cleared %1 %2 using Twinsweep for Linux. Check it out here: %3 #twinsweep #quillmere")
      .arg(n)
      .arg(n == 1 ? congoPanel::tr("duplicate") : congoPanel::tr("duplicates"))
      .arg(QString::fromUtf8(webPage));
}

// Titles must match exactly, case included. The result may be empty, which share() handles.
std::vector<platform::ui::SharingService> pickerServices(const std::vector<platform::ui::SharingService>& proposed) {
  std::vector<platform::ui::SharingService> kept;
  for (const auto& s : proposed)
    if (s.title == QLatin1String("Facebook") || s.title == QLatin1String("Twitter")) kept.push_back(s);
  return kept;
}

congoPanel::congoPanel(int64_t removedCount, int64_t removedBytes, const platform::UserDefaults* defaults,
                       QWidget* parent)
    : QDialog(parent), n_(removedCount), bytes_(removedBytes), defaults_(defaults) {
  setObjectName("congoPanel");
  setWindowTitle(tr("Cleanup complete"));
  setWindowModality(Qt::WindowModal);
  // setModal() picks application modality only when none is set, so the WindowModal above stays in
  // force.
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 20);
  layout->setSpacing(14);

  auto* top = new QHBoxLayout;
  auto* badge = new QLabel(this);
  QIcon done = QIcon::fromTheme("emblem-ok-symbolic", style()->standardIcon(QStyle::SP_DialogApplyButton));
  badge->setPixmap(done.pixmap(48, 48));
  badge->setAlignment(Qt::AlignTop);
  top->addWidget(badge);
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(tr("Congratulations!"), this);
  QFont tf = title->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.5);
  tf.setBold(true);
  title->setFont(tf);
  texts->addWidget(title);
  SpaceFree = new QLabel(completionText(n_, bytes_), this);
  SpaceFree->setObjectName("SpaceFree");
  SpaceFree->setWordWrap(true);
  SpaceFree->setTextInteractionFlags(Qt::TextSelectableByMouse);
  SpaceFree->setMinimumWidth(340);
  texts->addWidget(SpaceFree);
  top->addLayout(texts, 1);
  layout->addLayout(top);

  auto* buttons = new QHBoxLayout;
  ShareResult = new QPushButton(QIcon::fromTheme("emblem-shared"), tr("Share"), this);
  ShareResult->setObjectName("ShareResult");
  rescanBTN = new QPushButton(QIcon::fromTheme("view-refresh"), tr("Scan Again"), this);
  rescanBTN->setObjectName("rescanBTN");
  OkBTN = new QPushButton(tr("OK"), this);
  OkBTN->setObjectName("OkBTN");
  OkBTN->setDefault(true);
  buttons->addWidget(ShareResult);
  buttons->addStretch(1);
  buttons->addWidget(rescanBTN);
  buttons->addWidget(OkBTN);
  layout->addLayout(buttons);

  // Share acts on the press, not the release.
  connect(ShareResult, &QPushButton::pressed, this, &congoPanel::share);
  connect(OkBTN, &QPushButton::clicked, this, &congoPanel::okChosen);
  connect(rescanBTN, &QPushButton::clicked, this, &congoPanel::rescanChosen);
}

QString congoPanel::spaceFreeText() const { return SpaceFree->text(); }

QString congoPanel::currentShareText() const { return shareText(n_, platform::ui::shareWebPageAddress(defaults_)); }

void congoPanel::share() {
  const QString text = currentShareText();
  // The previous picker goes first, taking its actions and their connections along; on the first
  // press picker_ is null and delete does nothing.
  delete picker_;
  picker_ = new QMenu(this);
  picker_->setObjectName("sharingServicePicker");
  for (const auto& service : pickerServices(platform::ui::proposedSharingServices())) {
    QAction* a = picker_->addAction(QIcon::fromTheme(service.title.toLower()), service.title);
    // Copied, because popup() returns at once: the action may be chosen after share() has ended
    // and this list is gone.
    auto perform = service.perform;
    connect(a, &QAction::triggered, this, [perform, text] { perform(text); });
  }
  if (picker_->isEmpty()) {
    // A disabled entry gives the menu something to show when no service passed the filter.
    picker_->addAction(tr("No sharing service"))->setEnabled(false);
  }
  // Under the button's lower edge; the button comes back up once the menu is open.
  ShareResult->setDown(false);
  picker_->popup(ShareResult->mapToGlobal(QPoint(0, ShareResult->height())));
}

}  // namespace classic::ui
