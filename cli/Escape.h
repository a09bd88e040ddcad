#pragma once
// Path bytes made safe for a JSON document and for a terminal, without losing
// which bytes they were.
#include <string>
#include <string_view>

namespace cli {

// The length of the well-formed UTF-8 sequence at the start of bytes (no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0.
size_t utf8SequenceLength(std::string_view bytes);

// A quoted JSON string. Valid UTF-8 is kept as it is; a byte that is not part
// of valid UTF-8 becomes \udcXX (the surrogateescape convention), which no
// valid UTF-8 text produces, so the exact bytes can be recovered.
std::string jsonString(std::string_view bytes);

// One line of terminal text: control characters (C0, DEL, C1), backslashes and
// invalid bytes are written as \xHH (a backslash as \\), so a name can neither
// break the line nor drive the terminal.
std::string terminalText(std::string_view bytes);

}  // namespace cli
