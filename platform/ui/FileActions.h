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

// Shows the Trash in the file manager (trash:///), or the home Trash
// folder when nothing opens that address. Each action says so in a message
// when no application or file manager answers.
void openTrash();

// Tests replace what the actions do (nothing leaves the test process).
struct FileActionHooks {
  std::function<void(const std::string&)> reveal;
  std::function<void(const std::string&)> open;
  // Stands for QDesktopServices::openUrl; answers whether something took the address.
  std::function<bool(const std::string& url)> openUrl;
};
void setFileActionHooks(FileActionHooks hooks);

}  // namespace platform::ui
