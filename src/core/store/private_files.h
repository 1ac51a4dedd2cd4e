#pragma once

#include <QFileDevice>
#include <QString>

// The files of the user's own data (the ledger's snapshots, the embedded backend's database,
// an exported ledger) are for the user alone: folders 0700, files 0600. On Windows the
// user's profile already keeps others out; there these only clear a read-only flag.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions folderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
inline constexpr QFileDevice::Permissions filePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the folder and its missing parents, each for the owner only, and restricts the
// folder itself when it already exists (so that everything inside is out of others' reach,
// whatever an earlier version left). Parents that exist are left as they are. False when the
// folder cannot be created.
bool makeFolder(const QString &path);

// Restricts a file to its owner: an open QSaveFile (its temporary file, before commit()) or
// any open or closed file. False when the file system refuses.
bool restrict(QFileDevice &file);

} // namespace PrivateFiles
