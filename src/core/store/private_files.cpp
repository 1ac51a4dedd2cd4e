#include "core/store/private_files.h"

#include <QDir>
#include <QFileInfo>

namespace PrivateFiles {

bool makeFolder(const QString &path)
{
    // The levels that do not exist yet, outermost first.
    QStringList missing;
    for (QFileInfo level(QDir::cleanPath(QDir(path).absolutePath())); !level.exists();
         level = QFileInfo(level.absolutePath())) {
        missing.prepend(level.absoluteFilePath());
        if (level.isRoot())
            break;
    }
    for (const QString &level : std::as_const(missing)) {
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir())
            return false;
        QFile::setPermissions(level, folderPermissions);
    }
    return QFile::setPermissions(path, folderPermissions) || QFileInfo(path).isDir();
}

bool restrict(QFileDevice &file)
{
    return file.setPermissions(filePermissions);
}

} // namespace PrivateFiles
