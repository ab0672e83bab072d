#include "platform/base/FileTree.h"

namespace base {

namespace fs = std::filesystem;

size_t refreshTree(const fs::path& shipped, const fs::path& working) {
  fs::create_directories(working);
  if (!fs::is_directory(shipped)) return 0;
  size_t copied = 0;
  for (auto it = fs::recursive_directory_iterator(shipped, fs::directory_options::follow_directory_symlink);
       it != fs::recursive_directory_iterator(); ++it) {
    auto target = working / fs::relative(it->path(), shipped);
    if (it->is_directory()) {
      fs::create_directories(target);
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::error_code ec;
    auto targetTime = fs::last_write_time(target, ec);
    if (!ec && targetTime >= it->last_write_time()) continue;
    fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    ++copied;
  }
  return copied;
}

}  // namespace base
