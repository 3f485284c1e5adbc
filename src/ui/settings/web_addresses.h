#pragma once

#include <QString>
#include <QUrl>

namespace inkvale {

// The web pages the Help and About tabs open. Configuration of this program, kept in one place.
namespace web {
inline const QString productSite = QStringLiteral("https://inkvale.example");
inline const QString makerSite = QStringLiteral("https://tallwick.example");
inline const QString videoChannel = QStringLiteral("https://video.example/@inkvale");
inline const QString socialPage = QStringLiteral("https://social.example/inkvale");

inline QUrl productPage(const QString& path) {
    return QUrl(productSite + path);
}
} // namespace web

} // namespace inkvale
