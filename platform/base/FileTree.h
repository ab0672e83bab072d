// Copying a shipped folder tree into a working folder.
//
// The server never writes into the checkout: at start it refreshes its working
// files folder from the shipped one, copying each file that is missing there
// or older than the shipped copy. Files the server wrote itself (configuration,
// counters, the database) have no shipped copy and stay as they are.
#pragma once

#include <filesystem>

namespace base {

// Returns the number of files copied; throws std::filesystem::filesystem_error
// when the working folder cannot be written.
size_t refreshTree(const std::filesystem::path& shipped, const std::filesystem::path& working);

}  // namespace base
