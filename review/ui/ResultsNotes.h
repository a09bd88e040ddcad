#pragma once
// The results screen's quiet lines: the space that keeping one copy of every
// group would free, and what the scan leaves out under the preferences, with
// a link to them (a new user otherwise takes the size floor and the ignored
// kinds for a scan that missed things).
#include <QWidget>

#include "engine/Records.h"
#include "engine/ScanSettings.h"

class QLabel;

namespace review {

class ResultsNotes : public QWidget {
  Q_OBJECT
 public:
  explicit ResultsNotes(QWidget* parent = nullptr);
  void setGroups(const engine::GroupList& groups);
  void setPreferences(const engine::PreferenceSnapshot& prefs);
  // The left-out line without its link, for a preference snapshot.
  static QString leftOutText(const engine::PreferenceSnapshot& prefs);

  QLabel* reclaimText = nullptr;
  QLabel* leftOut = nullptr;

 signals:
  void openPreferences();
};

}  // namespace review
