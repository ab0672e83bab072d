// The photos the seed data's users name ("avatar_1.png" ...) ship with the
// seed (db/pictures) and are put into the user pictures folder at start when
// it lacks them, so a fresh installation shows them. A photo a user replaced
// or removed later is not brought back under another name.
#pragma once

#include <filesystem>

namespace core {

// Copies each picture of `seedFolder` into `picturesFolder` (made when
// missing) unless a file of that name is there. Failures are logged.
void ensureSeedPictures(const std::filesystem::path& seedFolder,
                        const std::filesystem::path& picturesFolder);

}  // namespace core
