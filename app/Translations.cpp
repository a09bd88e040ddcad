/*
 * Installs Qt's own texts first and the program's second, then hands the system locale's decimal
 * separator to the size formatter.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "resources/Images.h"
#include "review/SizeFormat.h"

namespace translations {

void install(QCoreApplication& app) {
  const QLocale locale = QLocale::system();
  auto* qt = new QTranslator(&app);
  if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  auto* own = new QTranslator(&app);
  if (own->load(locale, "twinsweep", "_", ":/i18n")) {
    QCoreApplication::installTranslator(own);
    // A loaded translation for "de_AT" gives "de" here, so images are looked up by bare language
    // code.
    resources::imageLanguage() = own->language().section('_', 0, 0);
  }
  review::setDecimalSeparator(locale.decimalPoint().toStdString());
}

}  // namespace translations
