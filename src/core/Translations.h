// Qt's own German texts for standard buttons and shortcuts ("Ja", "Strg+N").
#pragma once

class QApplication;

// Loads and installs qtbase_de; false when the translation is not installed.
bool InstallGermanTranslations(QApplication& app);
