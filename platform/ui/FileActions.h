#pragma once
// Reveal a file in the file manager, open it with its default application.
#include <functional>
#include <string>

namespace platform::ui {

// Shows the file manager with exactly this item selected: the freedesktop
// FileManager1.ShowItems call, or the containing folder when no file manager
// answers it.
void activateFileViewerSelectingURLs(const std::string& path);
void openInExternalDefaultApp(const std::string& path);

// Tests replace what the two actions do (nothing leaves the test process).
struct FileActionHooks {
  std::function<void(const std::string&)> reveal;
  std::function<void(const std::string&)> open;
};
void setFileActionHooks(FileActionHooks hooks);

}  // namespace platform::ui
