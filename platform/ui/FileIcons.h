#pragma once
// File icons as the desktop shows them, and path text for Qt.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <string>

namespace platform::ui {

// A path's bytes as a QString for display (invalid UTF-8 becomes U+FFFD).
QString displayPath(const std::string& path);
// A file:// URL that keeps every byte of the path (percent-encoded).
QUrl fileUrl(const std::string& path);
// The icon the file manager shows for the item (theme icon of its type, the
// style's generic icons as a fallback). Looked up by name and kind only.
QIcon iconFor(const std::string& path);
// The same, rendered at size x size logical pixels.
QPixmap getLocalIconFor(const std::string& path, int size);

}  // namespace platform::ui
