/*
 * Maps a toolbar state and the current counts to a StatusText value: a plain sentence, a bold
 * count line with an instruction, or a request for the animation. Each text is translated and
 * filled in first; a two-part text is then cut where its translated instruction begins.
 */
#include "review/StatusText.h"

#include <QCoreApplication>
#include <initializer_list>

#include "platform/Log.h"
#include "review/SizeFormat.h"

namespace review {

namespace {

StatusText plain(std::string text) {
  StatusText s;
  s.style = StatusText::Style::Plain;
  s.plain = std::move(text);
  return s;
}

// English unless the program installed a translation; the values fill %1, %2...
std::string translated(const char* text, std::initializer_list<std::string> values = {}) {
  // The context string must equal the one in the QT_TRANSLATE_NOOP calls, or the lookup misses and
  // the English stays. Each arg() call fills the lowest marker left, so the order of the values is
  // the order of the numbers, wherever a translation puts them.
  QString t = QCoreApplication::translate("review::StatusText", text);
  for (const std::string& v : values) t = t.arg(QString::fromStdString(v));
  return t.toStdString();
}

StatusText animated() {
  StatusText s;
  s.animate = true;
  return s;
}

// The bold count line ends where the closing instruction begins; the
// instructions are looked for in this order.
StatusText twoPart(const std::string& text) {
  StatusText s;
  s.style = StatusText::Style::TwoPart;
  for (const std::string& instruction : {translated(QT_TRANSLATE_NOOP("review::StatusText", "click on Remove for review.")),
                                         translated(QT_TRANSLATE_NOOP("review::StatusText", "Select duplicates for removal."))}) {
    // "3 of 10 duplicates selected \n click on Remove for review." splits before "click", leaving
    // the line break and the blank in bold. The match works because the same translated
    // instruction was inserted as %3.
    const auto at = text.rfind(instruction);
    if (at != std::string::npos) {
      s.bold = text.substr(0, at);
      s.instruction = text.substr(at);
      return s;
    }
  }
  // A translation without %3 ends here: everything is bold and full() still returns the whole
  // text.
  s.bold = text;
  return s;
}

}  // namespace

StatusText setMainToolBarText(int64_t toolbarState, uint64_t totalDuplicateCount, uint64_t wastedSpaceDuplicates,
                              uint64_t selectedCount) {
  switch (toolbarState) {
    case 0:
    case 1:
      return plain(translated(QT_TRANSLATE_NOOP("review::StatusText", "Select folders to scan.")));
    case 3:
      return plain(translated(QT_TRANSLATE_NOOP("review::StatusText", "No duplicates found.")));
    case 2:
    case 4:
      return animated();
    case 6:
      if (selectedCount > 0)
        return twoPart(translated(QT_TRANSLATE_NOOP("review::StatusText", "%1 of %2 duplicates selected \n %3"),
                                  {std::to_string(selectedCount), std::to_string(totalDuplicateCount),
                                   translated(QT_TRANSLATE_NOOP("review::StatusText", "click on Remove for review."))}));
      // State 6 with nothing selected shows the same totals as state 5.
      [[fallthrough]];
    case 5:
      return twoPart(translated(QT_TRANSLATE_NOOP("review::StatusText", "%1 Duplicates. Total: %2 \n %3"),
                                {std::to_string(totalDuplicateCount),
                                 convertNumberToString(static_cast<int64_t>(wastedSpaceDuplicates)),
                                 translated(QT_TRANSLATE_NOOP("review::StatusText", "Select duplicates for removal."))}));
    default:
      platform::logLine("Not Found");
      return animated();
  }
}

}  // namespace review
