#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The local preferences store: texts and lists of texts by key, kept on this computer.
//
// It holds the offline snapshots (texts of tens of megabytes), so:
// - every key is its own file; reading or writing one key never touches the others;
// - a write is atomic: after a crash or power cut mid-write the previous value is still
//   readable, never a torn one;
// - file work runs off the interface thread; writes to one key complete in the order they
//   were started, so the last write wins.
// Failures of the file system, a damaged file, or reading a key as the other kind of value
// (a text as a list or the reverse) throw AppError naming the key; an empty key is refused.
// Destroying the store waits until the writes already started are on disk.
class PreferencesStore : public QObject
{
    Q_OBJECT
public:
    // directory: where the key files live; created on first write.
    explicit PreferencesStore(QString directory, QObject *parent = nullptr);
    ~PreferencesStore() override;

    QString directory() const;

    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<> setString(QString key, QString value);

    // A text as its UTF-8 bytes, undecoded: for texts that are bytes on both sides, such as the
    // offline snapshots that go from the file straight to a JSON parser. The same key can be
    // read with getString(), and the reverse.
    QCoro::Task<std::optional<QByteArray>> getUtf8Text(QString key);
    QCoro::Task<> setUtf8Text(QString key, QByteArray utf8);

    QCoro::Task<std::optional<QStringList>> getStringList(QString key);
    QCoro::Task<> setStringList(QString key, QStringList value);

    // Removing a key that is absent is no error.
    QCoro::Task<> remove(QString key);

private:
    class Private;
    std::unique_ptr<Private> d;
};
