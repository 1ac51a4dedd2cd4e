#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The signing secret of the server's tokens, kept in <dataDir>/jwt_secret. The file is
// created on first start, made readable by its owner only before the secret goes in, and
// read back on later starts so that issued tokens stay valid across restarts.
namespace JwtSecretFile {

std::optional<QByteArray> loadOrCreate(const QString &dataDir, QString *errorMessage);

} // namespace JwtSecretFile
