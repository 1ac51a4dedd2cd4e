#pragma once

#include <QString>

#include <exception>

// The one error type of the program. Repositories, services and the backend client throw it;
// screens catch it and show a fixed prefix followed by message().
class AppError : public std::exception
{
public:
    enum class Kind
    {
        InvalidArgument, // a caller passed something the operation refuses
        Backend, // the backend answered with an error of its own
        Connection, // the host could not be reached or the exchange broke off
        Timeout, // a request exceeded its time limit
        Format, // data that does not have the expected shape
    };

    AppError(Kind kind, QString message);

    static AppError invalidArgument(const QString &message) { return {Kind::InvalidArgument, message}; }
    static AppError backend(const QString &message) { return {Kind::Backend, message}; }
    static AppError connection(const QString &message) { return {Kind::Connection, message}; }
    static AppError timeout(const QString &message) { return {Kind::Timeout, message}; }
    static AppError format(const QString &message) { return {Kind::Format, message}; }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }

    // A failure to reach or keep the connection to the host, or an exceeded time limit.
    bool isConnectionFailure() const { return m_kind == Kind::Connection || m_kind == Kind::Timeout; }

    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};
