#pragma once
// The in-app rating prompt: asks whether the user enjoys Twinsweep; a yes
// offers the store page, which opens in the browser. Nothing is sent anywhere.
#include <QDialog>
#include <string>

#include "platform/UserDefaults.h"

class QLabel;
class QPushButton;

// The store page; a text under this key replaces the built-in address.
inline constexpr const char* kRateAppURLKey = "rateAppURL";
std::string storePageURL(const platform::UserDefaults& defaults);

class RatingPrompt : public QDialog {
  Q_OBJECT

 public:
  RatingPrompt(const std::string& storeURL, QWidget* parent);
  // The first question: does the user enjoy the application?
  void showFirstQuestion();

  QLabel* question() const { return question_; }
  QPushButton* yesButton() const { return yes_; }
  QPushButton* noButton() const { return no_; }
  const std::string& storeURL() const { return storeURL_; }

 signals:
  // The store page is about to open (tests look here instead of the browser).
  void openingStorePage(const QString& url);

 private:
  void answerYes();
  void answerNo();

  std::string storeURL_;
  QLabel* question_;
  QLabel* detail_;
  QPushButton* yes_;
  QPushButton* no_;
  int step_ = 0;  // 0: enjoy?  1: rate?  2: thanks
};
