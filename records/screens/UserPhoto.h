// A user's photo: an uploaded file is taken only when its content is a PNG
// picture of a sensible size, and it is stored under a name the server
// chooses for the user, never the name the browser sent.
#pragma once

#include <filesystem>
#include <semaphore>
#include <string>

namespace records {

// The largest photo file taken, and the largest picture side in pixels: a
// photo shown at most a few hundred pixels wide needs no more, and a
// picture's decoded size (4 bytes a pixel) stays at 16 MB.
inline constexpr long long kUserPhotoMaxBytes = 2 * 1024 * 1024;
inline constexpr unsigned kUserPhotoMaxSide = 2048;
// How many photos the server decodes at once; further checks wait their turn.
inline constexpr int kUserPhotoDecodesAtOnce = 2;

// The turns of the server's photo decodes: a check holds one while it
// decodes.
std::counting_semaphore<kUserPhotoDecodesAtOnce>& ov_UserPhotoDecodeTurns();

// "" when the file holds a whole PNG picture within the limits, else why
// not (for the user). The size comes from the picture's header, so a picture
// too large is refused before any of it is decoded.
std::string ov_CheckUserPhoto(const std::filesystem::path& pFile);

// The stored name of user pCode's photo.
std::string ov_UserPhotoName(long long pCode);

// Moves a checked upload into pFolder under the user's name, replacing the
// photo stored before; returns the stored path.
std::filesystem::path ov_StoreUserPhoto(const std::filesystem::path& pUpload,
                                        const std::filesystem::path& pFolder, long long pCode);

}  // namespace records
