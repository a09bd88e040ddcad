/*
 * Turns the date a group is ordered by into a word, and a copy's timestamp into that word followed
 * by the local short date.
 */
#include "review/DateText.h"

#include <QDateTime>
#include <QLocale>

namespace review {

std::string dateBasisWord(engine::DateBasis basis) {
  return basis == engine::DateBasis::Created ? "created" : "modified";
}

std::string copyDateText(const engine::duplicates& group, const engine::duplicateFile& copy) {
  // dateFile holds seconds since the epoch: 2 becomes 2000 ms.
  const auto when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(copy.dateFile * 1000.0));
  const QString word = group.orderedBy == engine::DateBasis::Created ? QStringLiteral("Created") : QStringLiteral("Modified");
  return (word + QLatin1Char(' ') + QLocale().toString(when, QLocale::ShortFormat)).toStdString();
}

}  // namespace review
