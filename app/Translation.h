#pragma once
class QCoreApplication;

// Makes Chinese (China) the locale of dates, numbers and file kinds whatever the desk's, and loads
// Qt's own Chinese texts (Debian's qt6-translations-l10n), so the toolkit's standard buttons and
// dialogs read 确定, 取消, 是, 否; the program's own texts are Chinese already. Gives false when
// the translation file is not installed (the toolkit's own texts then stay English).
bool installToolkitTranslation(QCoreApplication &app);
