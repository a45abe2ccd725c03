#pragma once

#include <QString>

// Makes what was written reach the disk before a rename publishes it, so that a power cut
// cannot leave a renamed file whose contents are still only in the cache.
namespace DiskSync {

bool file(const QString &fileName);
// A rename is an entry in the folder: the folder is synced after it.
bool folder(const QString &folderName);

// Removes temporary files (pattern, e.g. "*.part") that a killed run left in folder more than
// a day ago; a run under way now has a fresh one.
void removeLeftovers(const QString &folderName, const QString &pattern);

} // namespace DiskSync
