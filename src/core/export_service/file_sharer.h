#pragma once

#include <QCoroTask>
#include <QRect>
#include <QString>

// The platform's facility for handing a file to the user or to another program.
class FileSharer
{
public:
    virtual ~FileSharer() = default;

    // Hands over the file with an accompanying text, anchored at the given area of the window.
    // Returns when the facility has returned; throws AppError when it cannot.
    virtual QCoro::Task<> shareFile(QString path, QString text, QRect anchor) = 0;
};

// On the desktop, sharing means showing the file in the file manager, selected where the
// platform allows it, so the user can attach, move or open it. The text and the anchor have
// no place there and are not used.
class DesktopFileSharer : public FileSharer
{
public:
    QCoro::Task<> shareFile(QString path, QString text, QRect anchor) override;
};
