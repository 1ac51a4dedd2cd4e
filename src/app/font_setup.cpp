#include "app/font_setup.h"

#include "core/logging/log_categories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {
// Noto Sans SC as published on its own, and the same design inside the Noto CJK collection
// that Debian ships.
const QStringList preferredFamilies{QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Sans CJK SC")};
} // namespace

QString setUpApplicationFonts()
{
    const QDir fontDir(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const auto files =
        fontDir.entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc")}, QDir::Files);
    for (const QFileInfo &file : files) {
        if (QFontDatabase::addApplicationFont(file.absoluteFilePath()) < 0)
            qCWarning(lcApp).noquote() << "Could not load the font" << file.absoluteFilePath();
    }

    const QStringList available = QFontDatabase::families();
    for (const QString &family : preferredFamilies) {
        if (available.contains(family)) {
            QFont font(family);
            font.setStyleStrategy(QFont::PreferAntialias);
            QGuiApplication::setFont(font);
            return family;
        }
    }
    qCWarning(lcApp).noquote() << "Noto Sans SC is not installed beside the program (" << fontDir.path()
                               << "); using the system's default font";
    return QGuiApplication::font().family();
}
