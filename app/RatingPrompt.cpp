/*
 * Asks for a rating in one dialog that rewrites its own labels and buttons as step_ advances.
 * showFirstQuestion starts it at step 0 and has to be called to show it, since the constructor
 * gives the question and buttons no text. From there a yes leads to the rating request and a no to
 * a thank-you, and the next click closes the dialog. Only a yes to the rating request opens the
 * store page.
 */
#include "app/RatingPrompt.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "resources/Images.h"

std::string storePageURL(const platform::UserDefaults& defaults) {
  // An empty text under the key counts as not set, so the built-in address is used.
  if (auto url = defaults.text(kRateAppURLKey); url && !url->empty()) return *url;
  return "https://flathub.org/apps/io.github.quillmere.Twinsweep";
}

RatingPrompt::RatingPrompt(const std::string& storeURL, QWidget* parent)
    : QDialog(parent),
      storeURL_(storeURL),
      question_(new QLabel(this)),
      detail_(new QLabel(this)),
      yes_(new QPushButton(this)),
      no_(new QPushButton(this)) {
  setObjectName("ratingPrompt");
  setWindowTitle(tr("Rate Twinsweep"));
  // The rest of the program stays usable while the question is open.
  setModal(false);
  auto* icon = new QLabel(this);
  icon->setPixmap(resources::image("twinsweep").pixmap(56, 56));
  QFont qf = question_->font();
  qf.setPixelSize(15);
  qf.setBold(true);
  question_->setFont(qf);
  detail_->setWordWrap(true);
  detail_->setStyleSheet("color: #5b646e;");
  auto* text = new QVBoxLayout;
  text->addWidget(question_);
  text->addWidget(detail_);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(10);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(no_);
  buttons->addWidget(yes_);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(18, 18, 18, 14);
  v->addLayout(top);
  v->addSpacing(12);
  v->addLayout(buttons);
  // The Enter key answers yes, or closes the dialog at the thank-you step.
  yes_->setDefault(true);
  connect(yes_, &QPushButton::clicked, this, &RatingPrompt::answerYes);
  connect(no_, &QPushButton::clicked, this, &RatingPrompt::answerNo);
  setFixedWidth(400);
}

// Restores everything the later steps change, so the same dialog can be asked again after it was
// closed at whichever step. The no button needs its own show because the thank-you step hides it.
// An already open prompt is brought to the front.
void RatingPrompt::showFirstQuestion() {
  step_ = 0;
  question_->setText(tr("Are you enjoying Twinsweep?"));
  detail_->setText(tr("Your answer stays on this computer."));
  yes_->setText(tr("Yes!"));
  no_->setText(tr("Not really"));
  no_->show();
  show();
  raise();
  activateWindow();
}

void RatingPrompt::answerYes() {
  // The first yes changes the texts and returns, so the dialog stays open for the second question.
  if (step_ == 0) {
    step_ = 1;
    question_->setText(tr("Would you rate Twinsweep?"));
    detail_->setText(tr("A rating on the store page helps other people find it. It takes a minute."));
    yes_->setText(tr("Rate Twinsweep"));
    no_->setText(tr("No, thanks"));
    return;
  }
  // At step 2 this button reads Close, so it skips the page and goes straight to accept.
  if (step_ == 1) {
    const QString url = QString::fromStdString(storeURL_);
    // Emitted before the browser is asked, so a listener has the address whatever the desktop does
    // with it.
    emit openingStorePage(url);
    QDesktopServices::openUrl(QUrl(url));
  }
  accept();
}

void RatingPrompt::answerNo() {
  // A no to the first question skips the rating request. At step 1 a no closes the dialog at once,
  // and at step 2 the button is hidden.
  if (step_ == 0) {
    step_ = 2;
    question_->setText(tr("Thank you for telling us."));
    detail_->setText(tr("We keep working on making Twinsweep better."));
    yes_->setText(tr("Close"));
    no_->hide();
    return;
  }
  reject();
}
