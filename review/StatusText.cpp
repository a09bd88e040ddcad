#include "review/StatusText.h"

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
  for (const char* instruction : {"click on Remove for review.", "Select duplicates for removal."}) {
    const auto at = text.rfind(instruction);
    if (at != std::string::npos) {
      s.bold = text.substr(0, at);
      s.instruction = text.substr(at);
      return s;
    }
  }
  s.bold = text;
  return s;
}

}  // namespace

StatusText setMainToolBarText(int64_t toolbarState, uint64_t totalDuplicateCount, uint64_t wastedSpaceDuplicates,
                              uint64_t selectedCount) {
  switch (toolbarState) {
    case 0:
    case 1:
      return plain("Select folders to scan.");
    case 3:
      return plain("No duplicates found.");
    case 2:
    case 4:
      return animated();
    case 6:
      if (selectedCount > 0)
        return twoPart(std::to_string(selectedCount) + " of " + std::to_string(totalDuplicateCount) +
                       " duplicates selected \n click on Remove for review.");
      [[fallthrough]];
    case 5:
      return twoPart(std::to_string(totalDuplicateCount) + " Duplicates. Total: " +
                     convertNumberToString(static_cast<int64_t>(wastedSpaceDuplicates)) +
                     " \n Select duplicates for removal.");
    default:
      platform::logLine("Not Found");
      return animated();
  }
}

}  // namespace review
