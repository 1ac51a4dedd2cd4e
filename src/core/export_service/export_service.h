#pragma once

#include "core/export_service/export_host.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class FileSharer;

// Writes a file into the temporary folder and hands it to the share facility. What the file
// holds is the caller's: a feature passes a function that builds the bytes (the transaction
// feature's CSV export, for one). A failure is shown on the calling screen as "导出失败: " and
// the error's text; success is reported to nobody.
class ExportService
{
public:
    // temporaryDirectory: where the files go (the system's temporary folder in the program).
    ExportService(FileSharer &sharer, QString temporaryDirectory);

    // Where a file of this name is written.
    QString pathOf(const QString &fileName) const;

    // Builds the bytes on a worker thread, so that a file of many thousand rows does not hold up
    // the window, writes them as fileName (replacing an older file of that name) and shares the
    // file with shareText, anchored at the screen. Once the screen is destroyed, the file is
    // still written but nothing is shared or shown. Returns when the share facility has
    // returned, or when a failure has been reported. build must not touch objects of the
    // interface thread.
    QCoro::Task<> exportFile(QPointer<ExportHost> screen, QString fileName, QString shareText,
                             std::function<QByteArray()> build);

private:
    QCoro::Task<> writeAndShare(QPointer<ExportHost> screen, QString fileName, QString shareText,
                                std::function<QByteArray()> build);

    FileSharer &m_sharer;
    QString m_temporaryDirectory;
};
