#pragma once
// Reasons and reports the window shows translated. The command line installs
// no translation and gets the English texts. The arguments go in in one pass,
// so a "%1" inside a name stays as it is.
#include <QCoreApplication>
#include <string>

namespace removal::texts {

template <class... Args>
std::string translated(const char* context, const char* text, const Args&... args) {
  const QString t = QCoreApplication::translate(context, text);
  if constexpr (sizeof...(Args) == 0) return t.toStdString();
  else return t.arg(QString::fromStdString(args)...).toStdString();
}

}  // namespace removal::texts
