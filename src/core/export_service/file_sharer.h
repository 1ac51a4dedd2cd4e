#pragma once

#include <QCoroTask>
#include <QRect>
#include <QString>

#include <functional>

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
// platform allows it, so the user can attach, move or open it, and telling where it is
// ("已导出到 <path>"), since not every file manager picks the file out. The text and the anchor
// have no place there and are not used.
class DesktopFileSharer : public FileSharer
{
public:
    // notify: shows the user a short message.
    explicit DesktopFileSharer(std::function<void(const QString &text)> notify);

    QCoro::Task<> shareFile(QString path, QString text, QRect anchor) override;

private:
    std::function<void(const QString &)> m_notify;
};
