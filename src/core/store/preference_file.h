#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// A text in its UTF-8 form, written and read as the bytes it is, with no QString in between (the
// offline snapshots are bytes for the JSON parser on both sides).
struct Utf8Text
{
    QByteArray bytes;
};

// The value of one preference: a text (as a QString, or as UTF-8) or a list of texts.
using PreferenceValue = std::variant<QString, QStringList, Utf8Text>;

// The file that holds one preference key inside the store's directory. The work is synchronous;
// PreferencesStore runs it on its worker thread.
//
// A file starts with a header line naming the kind of value ("text" or "list") followed by
// the value: the text as UTF-8, or the list as a JSON array of strings. Writes go to a
// temporary file that is flushed to disk and then renamed over the old one, so the file
// always holds either the previous value or the new one, never a mix.
class PreferenceFile
{
public:
    PreferenceFile(const QString &directory, QString key);

    // The file name of a key. Lower-case letters, digits and '_' are kept; every other byte of
    // the key's UTF-8 form becomes %XX, so no key can name a path outside the directory, and
    // keys that differ only in case stay apart on case-insensitive file systems.
    static QString fileNameFor(const QString &key);

    const QString &path() const { return m_path; }

    // How read() gives a text: decoded into a QString, or as the UTF-8 bytes of the file.
    enum class TextForm
    {
        Decoded,
        Utf8
    };

    // Nothing when the key has never been written or was removed. A text comes as a QString or
    // a Utf8Text, as textForm asks; a list as a QStringList. Throws AppError.
    std::optional<PreferenceValue> read(TextForm textForm = TextForm::Decoded) const;
    // Creates the directory if needed. Throws AppError.
    void write(const PreferenceValue &value) const;
    // An absent file is no error. Throws AppError.
    void remove() const;

    // Deletes the temporary files that writes cut off by a crash or power cut left in the
    // directory (where the system cannot create unnamed temporary files, as on Windows, each
    // can be as large as a snapshot). Other files are left alone; failures are ignored.
    static void removeLeftovers(const QString &directory);

private:
    QString m_key;
    QString m_directory;
    QString m_path;
};
