// Copying a shipped folder tree into a working folder.
//
// The server never writes into the checkout: at start it refreshes its working
// files folder from the shipped one, copying each file that is missing there
// or older than the shipped copy. Files the server wrote itself (configuration,
// counters, the database) have no shipped copy and stay as they are.
// Read-only folders (libraries, the browser runtime) are not copied at all:
// the working folder gets a link to the shipped folder instead.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace base {

// Returns the number of files copied; top-level folders named in `skip` are
// left out. Throws std::filesystem::filesystem_error when the working folder
// cannot be written.
size_t refreshTree(const std::filesystem::path& shipped, const std::filesystem::path& working,
                   const std::vector<std::string>& skip = {});

// Makes working/name a link to shipped/name for each shipped folder named,
// unless working/name is a real folder (kept as it is). Returns the number of
// links made or mended.
size_t linkFolders(const std::filesystem::path& shipped, const std::filesystem::path& working,
                   const std::vector<std::string>& names);

}  // namespace base
