#pragma once
// Sharing services for a text: "Facebook" and "Twitter" open their web share
// page in the browser with the text filled in, "Email" a mailto: link, "Copy"
// the clipboard. The product's web-page address placed in shared texts is a
// setting.
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace platform::ui {

struct SharingService {
  QString title;
  std::function<void(const QString& text)> perform;
};

// Every service this system offers, in the order a picker proposes them.
std::vector<SharingService> proposedSharingServices();

// The address under "ShareWebPageURL", else the built-in one.
inline constexpr const char* kShareWebPageKey = "ShareWebPageURL";
std::string shareWebPageAddress(const platform::UserDefaults* defaults);

// The links the web services open (tests read them without a browser).
QString facebookShareLink(const QString& text, const QString& webPage);
QString twitterShareLink(const QString& text);
QString emailShareLink(const QString& text);

// Tests replace opening a link (nothing leaves the test process).
void setShareOpenHook(std::function<void(const QString& link)> hook);

}  // namespace platform::ui
