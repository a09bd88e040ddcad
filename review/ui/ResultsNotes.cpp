/*
 * Shows the space that could be reclaimed beside a sentence on what the scan skips, built from a
 * preference snapshot. The sentence is made as plain text first, then escaped and given a link,
 * and a click on that link leaves the widget as a signal. The two labels are filled independently,
 * so the setters may be called in either order.
 */
#include "review/ui/ResultsNotes.h"

#include <QHBoxLayout>
#include <QLabel>

#include "removal/RemovalSummary.h"
#include "review/SizeFormat.h"

namespace review {

ResultsNotes::ResultsNotes(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("resultsNotes"));
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(12, 4, 12, 6);
  h->setSpacing(16);
  reclaimText = new QLabel(this);
  reclaimText->setObjectName(QStringLiteral("reclaimText"));
  QFont bold = reclaimText->font();
  bold.setBold(true);
  reclaimText->setFont(bold);
  leftOut = new QLabel(this);
  leftOut->setObjectName(QStringLiteral("leftOutText"));
  leftOut->setForegroundRole(QPalette::PlaceholderText);
  leftOut->setTextFormat(Qt::RichText);
  leftOut->setWordWrap(true);
  // Ignored width keeps a long sentence from widening the window; it wraps instead.
  leftOut->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  connect(leftOut, &QLabel::linkActivated, this, [this] { emit openPreferences(); });
  h->addWidget(reclaimText);
  h->addWidget(leftOut, 1);
}

void ResultsNotes::setGroups(const engine::GroupList& groups) {
  const uint64_t bytes = removal::reclaimableBytes(groups);
  reclaimText->setText(tr("Keeping one copy of each frees %1").arg(QString::fromStdString(convertNumberToString(static_cast<int64_t>(bytes)))));
}

QString ResultsNotes::leftOutText(const engine::PreferenceSnapshot& p) {
  QStringList parts;
  if (p.nub > 0) parts << tr("files under %1").arg(QString::fromStdString(preferenceSizeString(p.nub)));
  if (!p.ignoreFileTypeList.empty()) {
    QStringList shown;
    // At most four kinds are named: with six ignored, the text gives the count 6, four extensions
    // and an ellipsis.
    for (size_t i = 0; i < p.ignoreFileTypeList.size() && i < 4; ++i)
      shown << QLatin1Char('.') + QString::fromStdString(p.ignoreFileTypeList[i]);
    if (p.ignoreFileTypeList.size() > 4) shown << QStringLiteral("…");
    // arg() fills the lowest placeholder left, so the list lands in %2 in both forms: the singular
    // has no %1, and the plural has already used it.
    parts << (p.ignoreFileTypeList.size() == 1 ? tr("1 ignored kind (%2)")
                                               : tr("%1 ignored kinds (%2)").arg(p.ignoreFileTypeList.size()))
                 .arg(shown.join(QStringLiteral(", ")));
  }
  if (p.checkHdn != "y") parts << tr("hidden items");
  if (p.checkSubDir != "y") parts << tr("subfolders");
  if (!p.ignoreFolderList.empty())
    parts << (p.ignoreFolderList.size() == 1 ? tr("1 ignored folder") : tr("%1 ignored folders").arg(p.ignoreFolderList.size()));
  if (parts.isEmpty()) return {};
  return tr("Not scanned: %1.").arg(parts.join(QStringLiteral(", ")));
}

void ResultsNotes::setPreferences(const engine::PreferenceSnapshot& prefs) {
  const QString text = leftOutText(prefs);
  // The label renders rich text, so the sentence is escaped before the link is added; an extension
  // holding "<" would otherwise be read as markup.
  leftOut->setText(text.isEmpty() ? QString()
                                  : text.toHtmlEscaped() + QStringLiteral(" <a href=\"preferences\">") + tr("Preferences…") +
                                        QStringLiteral("</a>"));
}

}  // namespace review
