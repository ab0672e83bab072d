// The seed users' photos reach the user pictures folder once: missing ones
// are copied, a photo already there stays as it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/SeedPictures.h"

namespace core {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SeedPictures, CopiesOnlyTheMissingPictures) {
  const fs::path root = fs::temp_directory_path() / ("ov-seed-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "seed");
  std::ofstream(root / "seed" / "avatar_1.png") << "seed 1";
  std::ofstream(root / "seed" / "avatar_2.png") << "seed 2";
  std::ofstream(root / "seed" / "notes.txt") << "not a picture";
  const fs::path pictures = root / "uploads" / "usuarios";
  fs::create_directories(pictures);
  std::ofstream(pictures / "avatar_2.png") << "the user's own";

  ensureSeedPictures(root / "seed", pictures);
  EXPECT_EQ(read(pictures / "avatar_1.png"), "seed 1");
  EXPECT_EQ(read(pictures / "avatar_2.png"), "the user's own");
  EXPECT_FALSE(fs::exists(pictures / "notes.txt"));

  // No seed folder: nothing happens.
  ensureSeedPictures(root / "none", root / "other");
  EXPECT_FALSE(fs::exists(root / "other"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace core
