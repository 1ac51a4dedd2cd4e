/*
 * Builds the text of the replacement scripts and the Windows command line that launches one;
 * nothing is written or run here. Paths pass through the quoting helper of the shell that will
 * read them, batchQuoted for cmd and shellQuoted for sh, and the helpers are not interchangeable.
 */
#include "core/update_service/update_script.h"

namespace {

QString toBackslashes(QString path)
{
    return path.replace(u'/', u'\\');
}

// cmd expands %NAME% even inside double quotes; a literal percent sign is written twice.
QString batchQuoted(QString text)
{
    return u'"' + text.replace(QStringLiteral("%"), QStringLiteral("%%")) + u'"';
}

// Single quotes keep everything literal in sh; a single quote itself is closed, escaped, reopened.
QString shellQuoted(QString text)
{
    return u'\'' + text.replace(QStringLiteral("'"), QStringLiteral("'\\''")) + u'\'';
}

} // namespace

QString windowsUpdateScript(const QString &executablePath, const QString &archivePath)
{
    // "C:/Apps/Tool/tool.exe" gives the folder "C:\Apps\Tool" and the file name "tool.exe".
    const QString executable = toBackslashes(executablePath);
    const qsizetype lastSeparator = executable.lastIndexOf(u'\\');
    // Without a separator the index is -1, for which left would return the whole text; the bound
    // makes the folder empty instead.
    const QString folder = executable.left(qMax<qsizetype>(lastSeparator, 0));
    const QString fileName = executable.mid(lastSeparator + 1);

    // The code page is switched to UTF-8 before the first message is printed. The program is ended
    // before tar runs, because Windows does not let a running executable be overwritten, and the
    // script deletes itself last.
    return QStringLiteral("@echo off\n") + QStringLiteral("chcp 65001 >nul\n") +
        QStringLiteral("echo 正在准备更新，请稍候...\n") + QStringLiteral("timeout /t 2 /nobreak >nul\n") +
        QStringLiteral("taskkill /F /IM ") + batchQuoted(fileName) + QStringLiteral(" >nul 2>nul\n") +
        QStringLiteral("echo 正在解压新版本...\n") + QStringLiteral("tar -xf ") +
        batchQuoted(toBackslashes(archivePath)) + QStringLiteral(" -C ") + batchQuoted(folder) + u'\n' +
        QStringLiteral("echo 更新完成！正在重启...\n") + QStringLiteral("start \"\" ") + batchQuoted(executable) +
        u'\n' + QStringLiteral("del \"%~f0\"\n");
}

QString windowsScriptLaunchArguments(const QString &absoluteScriptPath)
{
    return QStringLiteral("/c start \"\" \"%1\"").arg(toBackslashes(absoluteScriptPath));
}

QString linuxUpdateScript(const QString &executablePath, const QString &archivePath, qint64 processId)
{
    const qsizetype lastSeparator = executablePath.lastIndexOf(u'/');
    // An index of 0 means a program directly under the root, as in "/tool", where cutting at the
    // separator would leave no folder.
    const QString folder = lastSeparator > 0 ? executablePath.left(lastSeparator) : QStringLiteral("/");

    // arg applies to the kill line alone, so a "%1" inside a path is not touched. nohup and "&"
    // let the new program outlive the shell.
    return QStringLiteral("#!/bin/sh\n") + QStringLiteral("echo '正在准备更新，请稍候...'\n") +
        QStringLiteral("sleep 2\n") + QStringLiteral("kill -9 %1 2>/dev/null\n").arg(processId) +
        QStringLiteral("echo '正在解压新版本...'\n") + QStringLiteral("tar -xzf ") + shellQuoted(archivePath) +
        QStringLiteral(" -C ") + shellQuoted(folder) + u'\n' + QStringLiteral("echo '更新完成！正在重启...'\n") +
        QStringLiteral("nohup ") + shellQuoted(executablePath) + QStringLiteral(" >/dev/null 2>&1 &\n") +
        QStringLiteral("rm -f -- \"$0\"\n");
}
