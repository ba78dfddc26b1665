#pragma once
#include <QString>

// The books and every file written beside them (copies, backups, restores, temporary
// files) are for their owner alone: SQLite files have no password of their own.
namespace OwnerOnly {

// Makes `file` anew, empty and readable and writable by its owner only, before anything is
// written into it. False (with `why` set) when it exists already or cannot be made.
bool create(const QString &file, QString *why = nullptr);
// Narrows an existing file to its owner; false when it cannot.
bool restrict(const QString &file);
// Gives `file` the permission bits of `like` (as a replacement keeps the original's mode),
// never wider than owner-only when `like` cannot be read.
bool copyMode(const QString &like, const QString &file);

} // namespace OwnerOnly
