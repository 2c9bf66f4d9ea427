// The last step of every crash-safe write: a whole new file or the old one, never half of one.
#pragma once

#include <cstddef>
#include <string>

namespace tiplow {

// Writes `size` bytes to `fd`, a temporary file the caller opened beside `target` (the name is
// the caller's: it decides which leftovers are whose), syncs and closes it, renames it over
// `target` and syncs the folder so the rename itself survives a power cut. On failure the
// temporary file is gone, errno says why, and `target` is as it was.
bool commitDurably(int fd, const std::string& temporary, const std::string& target, const void* data,
                   std::size_t size);

// Makes the folder's last renames and removals durable (a power cut can lose them otherwise,
// though the files' data was synced).
void syncFolder(const std::string& folder);

}  // namespace tiplow
