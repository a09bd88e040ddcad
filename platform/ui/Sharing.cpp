/*
 * Builds share links for mail, Facebook and Twitter from a text, then opens them or puts the text
 * on the clipboard. A service's perform function makes its link and hands it to openLink, which
 * gives it to the hook when one is set and to the desktop otherwise.
 */
#include "platform/ui/Sharing.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "platform/UserDefaults.h"

namespace platform::ui {
namespace {

// The static is built on first use and returned by reference, so setShareOpenHook writes the very
// object openLink reads. An empty function means no hook.
std::function<void(const QString&)>& openHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

void openLink(const QString& link) {
  if (auto& hook = openHook()) {
    hook(link);
    return;
  }
  QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
}

// Escapes separators as well: "a&b" becomes "a%26b", so a text cannot end its own query parameter
// early.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// The first web address in the text, for the share page's link field.
QString firstLink(const QString& text) {
  static const QRegularExpression re(QStringLiteral("https?://\\S+"));
  auto m = re.match(text);
  return m.hasMatch() ? m.captured(0) : QString();
}

}  // namespace

void setShareOpenHook(std::function<void(const QString&)> hook) { openHook() = std::move(hook); }

std::string shareWebPageAddress(const platform::UserDefaults* defaults) {
  // Null defaults, a missing setting and an empty one all fall through to the built-in address.
  if (defaults)
    if (auto v = defaults->text(kShareWebPageKey); v && !v->empty()) return *v;
  return "https://twinsweep.app";
}

QString facebookShareLink(const QString& text, const QString& webPage) {
  return "https://www.facebook.com/sharer/sharer.php?u=" + encoded(webPage) + "&quote=" + encoded(text);
}

QString twitterShareLink(const QString& text) { return "https://twitter.com/intent/tweet?text=" + encoded(text); }

QString emailShareLink(const QString& text) {
  return "mailto:?subject=" + encoded(QStringLiteral("Twinsweep")) + "&body=" + encoded(text);
}

std::vector<SharingService> proposedSharingServices() {
  return {
      {QStringLiteral("Email"), [](const QString& text) { openLink(emailShareLink(text)); }},
      {QStringLiteral("Facebook"),
       [](const QString& text) { openLink(facebookShareLink(text, firstLink(text))); }},
      {QStringLiteral("Twitter"), [](const QString& text) { openLink(twitterShareLink(text)); }},
      {QStringLiteral("Copy"),
       [](const QString& text) {
         if (auto* cb = QGuiApplication::clipboard()) cb->setText(text);
       }},
  };
}

}  // namespace platform::ui
