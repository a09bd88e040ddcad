#pragma once
// The Auto Select menu's keep rules beyond "keep Newest" / "keep Oldest":
// "Keep copies in folder…" with its folder chooser, and the date the two
// date rules go by.
#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace review {

class ResultList;

// Appends the items to menu. chosen: what to do with the folder picked
// (by default: keep the copies inside it).
void addKeepRuleItems(QMenu* menu, ResultList& list, QWidget* dialogParent);

// Opens the folder chooser (a directory-mode file dialog, window-modal) and
// hands the chosen folder, as an absolute normal path, to done.
void chooseKeepFolder(QWidget* parent, std::function<void(const std::string&)> done);

}  // namespace review
