#pragma once

#include "core/update_service/update_manifest.h"
#include "core/update_service/update_presenter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class UpdateInstaller;

// Where the update comes from and how it is checked; settings supplied with the program.
struct UpdateSettings
{
    QString serverUrl; // base address of the update server, without a trailing "/"
    // The 32 bytes of the Ed25519 key that signs releases (AppSettings::updatePublicKeyBytes()).
    QByteArray publicKey;
};

// What the service needs to know about the running program. current() reads it from the
// application; tests substitute their own.
struct UpdateEnvironment
{
    QString programBuild; // the build number text from the version information
    QString temporaryDirectory; // where the archive and the script are written
    QString executablePath; // the running program's executable
    qint64 processId = 0;

    static UpdateEnvironment current();
};

// Finds a newer build on the update server, offers it, downloads and verifies the archive,
// writes the replacement script, starts it and ends the program. Failures only reach the
// console ("检查更新失败: …", "下载失败: …").
//
// The archive is verified with an Ed25519 signature published beside it as
// "<archive name>.sig" (base64 text); see ReleaseSignature. A download is written to
// "<local archive>.part" and renamed when complete, so a later attempt reuses only whole
// archives, and each reuse is verified again.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    UpdateService(UpdateSettings settings, UpdateEnvironment environment, UpdateInstaller &installer,
                  QObject *parent = nullptr);
    ~UpdateService() override;

    // The archive published for this platform and the local names derived from it.
    static QString archiveName(); // "Pennyloft_Windows.zip" / "Pennyloft_Linux.tar.gz"
    QString localArchivePath(int buildNumber) const; // <temp>/update_build_<N>.zip / .tar.gz
    QString scriptPath() const; // <temp>/update.bat / update.sh

    // Progress text with one decimal: 0.425 → "42.5%".
    static QString progressText(double fraction);

    QCoro::Task<> checkForUpdates(QPointer<UpdatePresenter> presenter);

private:
    QCoro::Task<> showUpdateDialog(QPointer<UpdatePresenter> presenter, UpdateOffer offer);
    QCoro::Task<> downloadAndInstall(QPointer<UpdatePresenter> presenter, int buildNumber);

    QCoro::Task<QByteArray> fetch(QUrl url);
    QCoro::Task<> download(QUrl url, QString targetPath, QPointer<UpdatePresenter> presenter);
    QCoro::Task<> verifyArchive(QString archivePath, int buildNumber);
    void writeScript(const QString &archivePath) const;
    QUrl serverAddress(const QString &fileName) const;

    UpdateSettings m_settings;
    UpdateEnvironment m_environment;
    UpdateInstaller &m_installer;
    QNetworkAccessManager *m_network;
};
