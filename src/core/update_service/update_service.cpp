/*
 * Looks for a newer build on the server and, once the user accepts, downloads, checks and installs
 * it. Control runs from checkForUpdates through showUpdateDialog to downloadAndInstall, which
 * starts the script and quits only after verifyArchive has returned. These steps are coroutines
 * that suspend on replies, on the dialog and on a worker thread, so the presenter can be destroyed
 * in between and is passed as a QPointer. Errors travel as AppError up to checkForUpdates or
 * downloadAndInstall, which log them.
 */
#include "core/update_service/update_service.h"

#include "core/backend/network_error.h"
#include "core/errors/app_error.h"
#include "core/logging/log_categories.h"
#include "core/store/private_files.h"
#include "core/update_service/release_signature.h"
#include "core/update_service/update_installer.h"
#include "core/update_service/update_script.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

constexpr auto partSuffix = ".part";

// A finished reply is released with deleteLater: the coroutine resumes inside its signal.
using ReplyPointer = QScopedPointer<QNetworkReply, QScopedPointerDeleteLater>;

bool isShown(const QPointer<UpdatePresenter> &presenter)
{
    // QPointer turns null when its object is destroyed. An answer holds only until the next
    // co_await, after which the question has to be asked again.
    return !presenter.isNull();
}

// The reply's HTTP status; throws when the exchange failed below HTTP. Qt numbers failures of
// the connection and of a proxy below 200, and a reply that broke off after its status line
// still carries its status.
int completedStatus(QNetworkReply *reply)
{
    // Without a status line the attribute is empty and toInt gives 0, which is tested below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (status == 0 || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied))
        throw connectionFailure(reply->error(), reply->errorString());
    return status;
}

// A reply that ended below HTTP or with a status other than 200, as an error.
void requireSuccess(QNetworkReply *reply)
{
    const int status = completedStatus(reply);
    // The message leaves out the query, and with it the time stamp that serverAddress adds.
    if (status != 200)
        throw AppError::backend(QStringLiteral("%1 answered with HTTP status %2")
                                    .arg(reply->url().toDisplayString(QUrl::RemoveQuery))
                                    .arg(status));
}

} // namespace

UpdateEnvironment UpdateEnvironment::current()
{
    // The build number macro has to expand to a string literal, as QStringLiteral demands;
    // parseBuildNumber makes a number of it later.
    return {QStringLiteral(PENNYLOFT_BUILD_NUMBER), QDir::tempPath(), QCoreApplication::applicationFilePath(),
            QCoreApplication::applicationPid()};
}

// The installer is used by reference and not owned, so it must outlive the service.
UpdateService::UpdateService(UpdateSettings settings, UpdateEnvironment environment, UpdateInstaller &installer,
                             QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_environment(std::move(environment))
    , m_installer(installer)
    , m_network(new QNetworkAccessManager(this))
{}

UpdateService::~UpdateService() = default;

// The same name serves as the download address, the stem of the signature's address and the name
// bound into the signed message, so a change affects all three.
QString UpdateService::archiveName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Pennyloft_Windows.zip");
#else
    return QStringLiteral("Pennyloft_Linux.tar.gz");
#endif
}

QString UpdateService::localArchivePath(int buildNumber) const
{
#ifdef Q_OS_WIN
    const auto extension = QStringLiteral("zip");
#else
    const auto extension = QStringLiteral("tar.gz");
#endif
    // The build number in the name keeps builds apart: an archive left from build 12 is not taken
    // for build 13.
    return m_environment.temporaryDirectory + QStringLiteral("/update_build_%1.").arg(buildNumber) + extension;
}

QString UpdateService::scriptPath() const
{
#ifdef Q_OS_WIN
    return m_environment.temporaryDirectory + QStringLiteral("/update.bat");
#else
    return m_environment.temporaryDirectory + QStringLiteral("/update.sh");
#endif
}

QString UpdateService::progressText(double fraction)
{
    // One decimal: 0.425 becomes "42.5%".
    return QString::number(fraction * 100.0, 'f', 1) + u'%';
}

QUrl UpdateService::serverAddress(const QString &fileName) const
{
    // The time stamp makes every address unique, so no cache answers with an old copy.
    return QUrl(m_settings.serverUrl + u'/' + fileName + QStringLiteral("?t=") +
                QString::number(QDateTime::currentMSecsSinceEpoch()));
}

QCoro::Task<> UpdateService::checkForUpdates(QPointer<UpdatePresenter> presenter)
{
    // Without the signing key no archive could be verified, so an offer could never be
    // installed: do not make one.
    if (m_settings.publicKey.isEmpty()) {
        qCWarning(lcUpdate).noquote() << QStringLiteral(
            "检查更新已跳过: 没有配置发布签名公钥 (update_public_key)，无法验证更新");
        co_return;
    }
    try {
        const int programBuild = parseBuildNumber(m_environment.programBuild);
        const ReplyPointer reply(m_network->get(QNetworkRequest(serverAddress(QStringLiteral("version.json")))));
        co_await reply.get();
        // An answer with another status ends the check without a log entry, while a failure below
        // HTTP throws and is logged.
        if (completedStatus(reply.get()) != 200)
            co_return;
        const auto offer = parseUpdateManifest(reply->readAll(), programBuild);
        // The layout may have gone while the manifest was loading. showUpdateDialog uses the
        // presenter without a test of its own and relies on this one.
        if (offer && isShown(presenter))
            co_await showUpdateDialog(presenter, *offer);
    } catch (const AppError &error) {
        qCWarning(lcUpdate).noquote() << QStringLiteral("检查更新失败: ") + error.message();
    }
}

QCoro::Task<> UpdateService::showUpdateDialog(QPointer<UpdatePresenter> presenter, UpdateOffer offer)
{
    const bool accepted = co_await presenter->askToUpdate(offer);
    if (accepted)
        co_await downloadAndInstall(presenter, offer.buildNumber);
}

QCoro::Task<> UpdateService::downloadAndInstall(QPointer<UpdatePresenter> presenter, int buildNumber)
{
    // Tells the catch block whether the progress dialog is still open and has to be closed there.
    bool progressOpen = false;
    try {
        const QString archivePath = localArchivePath(buildNumber);
        // Without a shown layout only the dialog is left out; the download still goes on.
        if (isShown(presenter)) {
            presenter->openProgress();
            presenter->setProgress(0.0, progressText(0.0));
            progressOpen = true;
        }
        // A file that is already there skips only the download. verifyArchive checks it as well
        // and deletes it when the check fails, so the next attempt downloads again.
        if (!QFile::exists(archivePath))
            co_await download(serverAddress(archiveName()), archivePath, presenter);
        if (progressOpen && isShown(presenter))
            presenter->closeProgress();
        // Cleared so that a failure in the steps below does not close the dialog a second time.
        progressOpen = false;

        // The order matters: a failed check throws, so no script is written or started for that
        // archive, and the program ends only once the script is running.
        co_await verifyArchive(archivePath, buildNumber);
        writeScript(archivePath);
        m_installer.startScript(scriptPath());
        m_installer.quit();
    } catch (const AppError &error) {
        if (progressOpen && isShown(presenter))
            presenter->closeProgress();
        qCWarning(lcUpdate).noquote() << QStringLiteral("下载失败: ") + error.message();
    }
}

// The address is taken by value because the coroutine frame keeps its own copy; a reference could
// dangle while the reply is awaited.
QCoro::Task<QByteArray> UpdateService::fetch(QUrl url)
{
    const ReplyPointer reply(m_network->get(QNetworkRequest(url)));
    co_await reply.get();
    requireSuccess(reply.get());
    co_return reply->readAll();
}

QCoro::Task<> UpdateService::download(QUrl url, QString targetPath, QPointer<UpdatePresenter> presenter)
{
    // The unfinished file has a name of its own, since downloadAndInstall takes a file at the
    // target path for a complete download.
    const QString partPath = targetPath + QLatin1String(partSuffix);
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || !PrivateFiles::restrict(part))
        throw AppError::format(QStringLiteral("Cannot write %1: %2").arg(partPath, part.errorString()));

    const ReplyPointer reply(m_network->get(QNetworkRequest(url)));
    QString writeError;
    // The captured locals live in the coroutine frame and stay valid while it is suspended.
    // Writing each piece as it arrives keeps a large archive out of memory.
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        if (part.write(reply->readAll()) < 0 && writeError.isEmpty()) {
            // The first error is kept, and aborting ends the wait below instead of receiving data
            // that cannot be stored.
            writeError = part.errorString();
            reply->abort();
        }
    });
    connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [presenter](qint64 received, qint64 total) {
        // Without a known size there is nothing to show but the start value.
        if (total > 0 && presenter) {
            // 425 of 1000 bytes give 0.425, shown as "42.5%".
            const double fraction = double(received) / double(total);
            presenter->setProgress(fraction, progressText(fraction));
        }
    });
    co_await reply.get();

    try {
        // Tested before the reply, because abort() makes the reply fail too and would hide the
        // disk error behind a network one.
        if (!writeError.isEmpty())
            throw AppError::format(QStringLiteral("Cannot write %1: %2").arg(partPath, writeError));
        // The body of an error page may already be in the part file; the throw leads to its
        // removal below.
        requireSuccess(reply.get());
        // Takes what arrived after the last readyRead. Flushing brings out late write errors and
        // makes the size compared below complete.
        if (part.write(reply->readAll()) < 0 || !part.flush())
            throw AppError::format(QStringLiteral("Cannot write %1: %2").arg(partPath, part.errorString()));
        // A peer that closes early does not always make Qt report an error; the announced
        // length tells. (With a content encoding the length counts encoded bytes.)
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && !reply->hasRawHeader("Content-Encoding") && part.size() != announced.toLongLong())
            throw AppError::connection(QStringLiteral("The download broke off after %1 of %2 bytes")
                                           .arg(part.size())
                                           .arg(announced.toLongLong()));
        part.close();
        // QFile::rename does not overwrite, so an older file at the target has to go first.
        QFile::remove(targetPath);
        if (!QFile::rename(partPath, targetPath))
            throw AppError::format(QStringLiteral("Cannot move the download to %1").arg(targetPath));
    } catch (const AppError &) {
        part.remove();
        throw;
    }
}

QCoro::Task<> UpdateService::verifyArchive(QString archivePath, int buildNumber)
{
    // A local copy, so the worker's lambda captures the key instead of reading m_settings from
    // another thread.
    const QByteArray publicKey = m_settings.publicKey;
    // When this fetch fails it throws before the check, so the archive stays and the next attempt
    // can use it.
    const QByteArray signatureText = co_await fetch(serverAddress(archiveName() + QStringLiteral(".sig")));
    // Text that is not base64 becomes empty, which verify refuses for its size; the archive is
    // then deleted as for a wrong signature.
    const QByteArray signature = ReleaseSignature::decodeBase64Text(signatureText);

    // Reading a large archive off the interface thread keeps the window responsive. (The future
    // is a named value: g++ 12 destroys a capturing lambda inside a co_await expression twice.)
    QFuture<bool> check = QtConcurrent::run(
        [=] { return ReleaseSignature::verify(archivePath, archiveName(), buildNumber, signature, publicKey); });
    const bool genuine = co_await check;
    if (!genuine) {
        QFile::remove(archivePath);
        throw AppError::format(QStringLiteral("The update archive failed its signature check and was deleted."));
    }
}

void UpdateService::writeScript(const QString &archivePath) const
{
#ifdef Q_OS_WIN
    const QString script = windowsUpdateScript(m_environment.executablePath, archivePath);
#else
    const QString script = linuxUpdateScript(m_environment.executablePath, archivePath, m_environment.processId);
#endif
    // QSaveFile collects the text in a temporary file and replaces the script only on commit, so a
    // failed write leaves no half-written script at that path.
    QSaveFile file(scriptPath());
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(script.toUtf8()) < 0 ||
        !file.commit())
        throw AppError::format(
            QStringLiteral("Cannot write the update script %1: %2").arg(scriptPath(), file.errorString()));
}
