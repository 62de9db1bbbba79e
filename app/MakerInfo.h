#pragma once
#include <QString>

// The maker's home page: shown in the footer, opened from the tray menu and the about page.
inline const QString kMakerWebAddress = QStringLiteral("https://keldrin.example.com/");
