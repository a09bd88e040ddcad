#pragma once
// The interface in the user's language: the program's own texts and Qt's.
class QCoreApplication;

namespace translations {

// Loads the translations that match QLocale::system(), and lets sizes use
// that locale's decimal separator when it is not a point. English needs
// neither: the texts in the code are English.
void install(QCoreApplication& app);

}  // namespace translations
