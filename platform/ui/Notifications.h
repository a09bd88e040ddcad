#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), with the default sound.
// Where no service answers, the text goes to the log and the program goes on.
#include <functional>
#include <string>

namespace platform::ui {

struct UserNotification {
  std::string title;
  std::string subtitle;  // may be empty
  std::string informativeText;
};

// Sends at once; never blocks on the bus.
void deliverNotification(const UserNotification& n);

// Tests see what would be sent instead of reaching the bus.
void setNotificationHook(std::function<void(const UserNotification&)> hook);

}  // namespace platform::ui
