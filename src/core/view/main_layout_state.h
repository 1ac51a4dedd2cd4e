#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The main layout's tab bar: its five tabs and which one the current location selects.
class MainLayoutState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY pathChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

public:
    using QObject::QObject;

    // The tab a location path selects; the first matching rule wins, anything else is tab 0.
    static int tabIndexForPath(const QString &path);
    // The five tabs' paths, left to right.
    static QStringList tabPaths();

    QString path() const { return m_path; }
    void setPath(const QString &path);
    int selectedIndex() const { return tabIndexForPath(m_path); }
    QVariantList tabs() const;

Q_SIGNALS:
    void pathChanged();

private:
    QString m_path;
};
