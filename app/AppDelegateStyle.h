#pragma once
// The main window's toolbar buttons: with a border they carry a text, the
// borderless ones are their image.
namespace appstyle {

inline constexpr const char* kBorderedStyle =
    "QPushButton { border: 1px solid #2870b6; border-radius: 6px; padding: 0 10px; color: white; font-weight: 600;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4da3e8, stop:1 #2e7fcc); }"
    "QPushButton:pressed { background: #2a72b8; }"
    "QPushButton:disabled { color: #9aa3ad; border-color: #ccd2d8;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fafbfc, stop:1 #eef0f3); }";
inline constexpr const char* kBorderlessStyle =
    "QPushButton { border: none; padding: 0; background: transparent; }"
    "QPushButton:pressed { padding-top: 1px; }";

}  // namespace appstyle
