// Keeps overwriting one preference key until it is killed, for the crash test of the
// preferences store. Each value is one letter repeated; the letter changes on every write.
//
// usage: preference_writer <directory> <key> <length>
// Prints "written" after each completed write.

#include "core/store/preferences_store.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    PreferencesStore store(args.at(1));
    const QString key = args.at(2);
    const qsizetype length = args.at(3).toLongLong();
    for (int round = 0;; ++round) {
        const QChar letter(u'a' + round % 26);
        QCoro::waitFor(store.setString(key, QString(length, letter)));
        std::puts("written");
        std::fflush(stdout);
    }
}
