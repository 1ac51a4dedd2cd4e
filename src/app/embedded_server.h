#pragma once

#include "server/local_server.h"

#include <QCoroTask>
#include <QThread>
#include <QUrl>

#include <memory>

// The program's own backend server, run on a thread of its own so that its slow requests (a
// password hash at sign-in, a select of a hundred thousand rows) never stall the window. The
// server is constructed, started and destroyed on that thread; the program talks to it over
// loopback only, like to any hosted backend.
class EmbeddedServer
{
public:
    explicit EmbeddedServer(LocalServerOptions options);
    // Stops the server on its thread and waits for the thread to finish.
    ~EmbeddedServer();

    EmbeddedServer(const EmbeddedServer &) = delete;
    EmbeddedServer &operator=(const EmbeddedServer &) = delete;

    // Starts the server; done once it listens. Throws AppError (a backend error) with the
    // server's reason when it cannot start.
    QCoro::Task<> start();

    // Where it listens and its publishable key; valid once start() is done.
    QUrl url() const { return m_url; }
    QString anonKey() const { return m_anonKey; }
    // Where the database found damaged at start was moved; empty when it was sound.
    QString damagedDatabase() const { return m_damagedDatabase; }
    // The database failed its check at start; with setAsideDamagedDatabase off, that is why
    // start() failed.
    bool databaseFoundDamaged() const { return m_databaseFoundDamaged; }

private:
    LocalServerOptions m_options;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread; the server's calls run through it
    std::unique_ptr<LocalServer> m_server; // touched on m_thread only
    QUrl m_url;
    QString m_anonKey;
    QString m_damagedDatabase;
    bool m_databaseFoundDamaged = false;
};
