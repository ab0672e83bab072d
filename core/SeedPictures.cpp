/*
 * Copies each .png of the seed folder into the pictures folder and never overwrites a file already
 * there; error codes stand in for exceptions, so a missing seed folder or a failed listing simply
 * ends the pass.
 */
#include "core/SeedPictures.h"

#include <system_error>

#include "platform/base/Log.h"

namespace core {

namespace fs = std::filesystem;

void ensureSeedPictures(const fs::path& seedFolder, const fs::path& picturesFolder) {
  std::error_code error;
  if (!fs::is_directory(seedFolder, error)) return;
  fs::create_directories(picturesFolder, error);
  for (const fs::directory_entry& entry : fs::directory_iterator(seedFolder, error)) {
    if (!entry.is_regular_file(error) || entry.path().extension() != ".png") continue;
    const fs::path target = picturesFolder / entry.path().filename();
    if (fs::exists(target, error)) continue;
    // A false return with no error means the file was skipped, so only real copy failures are
    // logged.
    if (!fs::copy_file(entry.path(), target, fs::copy_options::skip_existing, error) && error)
      base::logLine("Seed picture " + target.string() + " not copied: " + error.message());
  }
}

}  // namespace core
