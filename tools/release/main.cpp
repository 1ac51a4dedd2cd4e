// pennyloft-release: prepares a release for the update server.
//
//   pennyloft-release keygen [--out <secret key file>]
//       Makes an Ed25519 key pair. The secret key is written (base64) to the file, readable
//       by its owner only; the public key is printed and written beside it as "<file>.pub".
//       The public key is the program's update signing key setting.
//
//   pennyloft-release sign <archive> --key <secret key file> --version V --build N
//                          --message M --out DIR [--download-url URL]
//       Writes DIR/<archive name>.sig (base64 signature bound to the archive name and build N)
//       and DIR/version.json, the manifest the program reads. Upload both with the archive.

#include "core/errors/app_error.h"
#include "core/update_service/release_signature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw AppError::invalidArgument(message);
}

void writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // Restrict before the content is written, so the secret is never readable by others.
    if (permissions && !file.setPermissions(permissions))
        fail(QStringLiteral("Cannot restrict the permissions of %1").arg(path));
    file.write(content);
    if (!file.commit())
        fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

int keygen(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Secret key file."), QStringLiteral("file"),
                      QStringLiteral("pennyloft-release.key")});
    parser.process(arguments);
    const QString secretPath = parser.value(QStringLiteral("out"));
    if (QFileInfo::exists(secretPath))
        fail(QStringLiteral("%1 exists already; a signing key is never overwritten.").arg(secretPath));

    const auto pair = ReleaseSignature::generateKeyPair();
    writeFile(secretPath, pair.secretKey.toBase64() + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeFile(secretPath + QStringLiteral(".pub"), pair.publicKey.toBase64() + '\n');
    QTextStream(stdout) << pair.publicKey.toBase64() << '\n';
    return 0;
}

int sign(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("archive"), QStringLiteral("The release archive."));
    const QList<QCommandLineOption> options{
        {QStringLiteral("key"), QStringLiteral("Secret key file."), QStringLiteral("file")},
        {QStringLiteral("version"), QStringLiteral("Version name."), QStringLiteral("V")},
        {QStringLiteral("build"), QStringLiteral("Build number."), QStringLiteral("N")},
        {QStringLiteral("message"), QStringLiteral("What is new."), QStringLiteral("M")},
        {QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("DIR")},
        {QStringLiteral("download-url"), QStringLiteral("The manifest's downloadUrl (default: the archive name)."),
         QStringLiteral("URL")},
    };
    parser.addOptions(options);
    parser.process(arguments);

    if (parser.positionalArguments().size() != 1)
        fail(QStringLiteral("sign takes exactly one archive."));
    for (const auto *required : {"key", "version", "build", "message", "out"}) {
        if (!parser.isSet(QString::fromLatin1(required)))
            fail(QStringLiteral("sign needs --%1.").arg(QString::fromLatin1(required)));
    }
    bool isNumber = false;
    const int build = parser.value(QStringLiteral("build")).toInt(&isNumber);
    if (!isNumber || build <= 0)
        fail(QStringLiteral("--build must be a positive whole number."));

    const QString archivePath = parser.positionalArguments().first();
    const QString archiveName = QFileInfo(archivePath).fileName();
    const QByteArray secretKey = ReleaseSignature::decodeBase64Text(readFile(parser.value(QStringLiteral("key"))));
    const QByteArray signature = ReleaseSignature::sign(archivePath, archiveName, build, secretKey);

    const QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("Cannot create %1.").arg(out.path()));
    writeFile(out.filePath(archiveName + QStringLiteral(".sig")), signature.toBase64() + '\n');

    const QJsonObject manifest{
        {QStringLiteral("buildNumber"), build},
        {QStringLiteral("version"), parser.value(QStringLiteral("version"))},
        {QStringLiteral("updateMessage"), parser.value(QStringLiteral("message"))},
        {QStringLiteral("downloadUrl"),
         parser.isSet(QStringLiteral("download-url")) ? parser.value(QStringLiteral("download-url")) : archiveName},
    };
    writeFile(out.filePath(QStringLiteral("version.json")), QJsonDocument(manifest).toJson());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString command = arguments.value(1);
    // The sub-command's parser sees the program name followed by the sub-command's arguments.
    QStringList rest = arguments;
    if (rest.size() > 1)
        rest.removeAt(1);
    try {
        if (command == QLatin1String("keygen"))
            return keygen(rest);
        if (command == QLatin1String("sign"))
            return sign(rest);
        fail(QStringLiteral("usage: pennyloft-release keygen [--out FILE] | sign ARCHIVE --key FILE "
                            "--version V --build N --message M --out DIR [--download-url URL]"));
    } catch (const AppError &error) {
        std::fprintf(stderr, "pennyloft-release: %s\n", error.what());
        return 1;
    }
}
