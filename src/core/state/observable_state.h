#pragma once

#include <QObject>
#include <QString>

// A named, application-wide piece of state that screens bind to and C++ code listens to.
//
// It is loading until its first value arrives, then holds data; a state that cannot produce a
// value shows an error text instead. Derived classes keep the typed value and say when it
// changed. restart() starts producing the value again; the previous value (or error) stays
// visible until the new one arrives, so screens do not flash back to their loading view.
class ObservableState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)

public:
    enum class Status
    {
        Loading,
        Error,
        Data
    };
    Q_ENUM(Status)

    using QObject::QObject;

    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    // True once any value arrived; stays true through errors and restarts.
    bool hasValue() const { return m_hasValue; }

    Q_INVOKABLE virtual void restart() = 0;

Q_SIGNALS:
    // Any of status, errorText or the derived class's value changed.
    void changed();

protected:
    // The derived class has stored a new value.
    void markData();
    void markError(const QString &text);

private:
    Status m_status = Status::Loading;
    QString m_errorText;
    bool m_hasValue = false;
};
