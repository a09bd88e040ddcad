#pragma once
// The status popover of the classic scan: files examined, duplicates found,
// space they hold, and the striped bar. A frameless transient popup anchored
// under the status button; it computes nothing and reads the classic counters.
#include <QFrame>
#include <QPointer>
#include <atomic>

#include "engine/ScanState.h"

class QLabel;

namespace classic::ui {

class StripedProgressBar;

class StatusWindow : public QFrame {
  Q_OBJECT
 public:
  explicit StatusWindow(const engine::ScanCounters& counters, QWidget* parent = nullptr);

  // While set, set() leaves the bar alone (no meaningful ratio yet). Written
  // by the scan thread.
  std::atomic<bool> flo{false};
  void setFlo(bool on) { flo.store(on); }

  // Shows the popup under anchor; nothing changes when it is already shown.
  void showPopup(QWidget* anchor);
  void closein();
  void set();
  void setProcess(float v);
  void setINFIProcessBarShow(bool hidden);
  void setINFIProcessBarHide(bool hidden);

  StripedProgressBar* progressBar() const { return progressBar_; }
  QString totalScanText() const;
  QString spaceWastedText() const;
  QString duplicateFoundText() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void setBarHidden(bool hidden);

  const engine::ScanCounters& counters_;
  QLabel* Totalscan = nullptr;
  QLabel* spaceWasted = nullptr;
  QLabel* duplicateFound = nullptr;
  StripedProgressBar* progressBar_ = nullptr;
};

}  // namespace classic::ui
