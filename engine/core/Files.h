// Writing the game's own files in its data folder (preferences, caches) so that
// nobody else's file is ever written through them: each write goes to a new
// temporary file beside the target, created exclusively and without following a
// link, then renamed over the target once it is whole.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace gh {

// Writes `bytes` to "<path>.tmp", synced, then renames it to path. A link, pipe or
// anything else planted at "<path>.tmp" is removed (never followed) and the file is
// created anew; the rename happens only if "<path>.tmp" is still the file written
// here. On failure the target is untouched and the error says why.
Status WriteFileReplacing(const std::string& path, std::string_view bytes);

// Creates a folder of the data folder (and those above it) and checks that it is a real
// folder, not a link planted to lead the game's writes elsewhere.
Status CreateOwnFolder(const std::string& dir);

} // namespace gh
