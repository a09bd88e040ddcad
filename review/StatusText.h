#pragma once
// The toolbar status text for each toolbar state.
#include <cstdint>
#include <string>

namespace review {

struct StatusText {
  enum class Style {
    None,     // no text: the running scan's animation shows instead (states 2, 4, unknown)
    Plain,    // the whole text, in the field's own font
    TwoPart,  // centred; `bold` in the bold 12.5 pt system font, then `instruction` plain
  };
  Style style = Style::None;
  std::string bold;         // TwoPart: the count line with the line break and the blank
  std::string instruction;  // TwoPart: "click on Remove for review." or "Select duplicates for removal."
  std::string plain;        // Plain: the text
  bool animate = false;     // call setScanningAnimated instead of setting a text

  std::string full() const { return style == Style::TwoPart ? bold + instruction : plain; }
};

// Logs "Not Found" for an unknown state.
StatusText setMainToolBarText(int64_t toolbarState, uint64_t totalDuplicateCount, uint64_t wastedSpaceDuplicates,
                              uint64_t selectedCount);

}  // namespace review
