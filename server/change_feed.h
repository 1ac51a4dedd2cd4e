#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// One committed change of a table row, as the change streams publish it.
struct RowChange
{
    QString table; // "transactions", "accounts", …
    QString type; // "INSERT", "UPDATE" or "DELETE"
    QJsonObject record; // the row after the change (empty for DELETE)
    QJsonObject oldRecord; // the row before the change (at least its "id"; empty for INSERT)
    QString userId; // owner of the row; only this user's sockets receive the change
    QString commitTimestamp; // ISO-8601 UTC text of the commit
};

// The server's REST layer emits every change after its transaction has committed;
// the realtime layer forwards them to subscribed sockets.
class ChangeFeed : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void publish(const RowChange &change) { Q_EMIT changed(change); }

Q_SIGNALS:
    void changed(const RowChange &change);
};
