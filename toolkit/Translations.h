#pragma once

class QCoreApplication;

namespace Translations {

// Loads Qt's own Japanese texts (OK, キャンセル, はい, いいえ, the input prompt's buttons)
// into the application. False when they are not installed; the program then goes on in
// Qt's English texts.
bool installJapanese(QCoreApplication &app);

} // namespace Translations
