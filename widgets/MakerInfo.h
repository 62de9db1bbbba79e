#pragma once
// The maker: the home page shown in the footer and on the about page, opened from the tray menu
// and the about page's link, and the program's pictures.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <functional>

inline const QString kMakerWebAddress = QStringLiteral("https://keldrin.example.com/");

namespace MakerInfo {

// Hands the maker's home page to the desktop. The program never waits for the browser nor tests
// the outcome.
void openWebPage();
// What hands a web address to the desktop; tests put a recorder of their own here so that no
// browser starts.
extern std::function<void(const QUrl &)> openWebAddress;

// The program's icon: the window's, the tray's and the about page's.
QIcon programIcon();
// The maker's picture shown on the about page.
QPixmap studioPicture();

} // namespace MakerInfo
