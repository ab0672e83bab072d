// The working files folder made from the shipped one: what may change is
// copied, the read-only folders are linked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/FileTree.h"

namespace {

namespace fs = std::filesystem;

class FileTreeTest : public ::testing::Test {
 protected:
  // Builds a fresh shipped tree under a temporary folder for each process, and each file holds its
  // own relative path as text. No fonts folder is made, so fonts stands for a read-only folder
  // that was not shipped.
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("orventa-tree-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    for (auto file : {"css/site.css", "themes/blue.ini", "vendor/lib/a.js", "js/ov-runtime.js"}) {
      fs::create_directories((shipped() / file).parent_path());
      std::ofstream(shipped() / file) << file;
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  // working() lies two levels below base_, and nothing creates it first, so the functions under
  // test must make the missing folders themselves.
  fs::path shipped() const { return base_ / "shipped"; }
  fs::path working() const { return base_ / "home" / "files"; }

  fs::path base_;
};

TEST_F(FileTreeTest, ReadOnlyFoldersAreLinkedNotCopied) {
  const std::vector<std::string> readOnly = {"vendor", "js", "fonts"};
  // refreshTree copies only what is outside the read-only folders, css/site.css and
  // themes/blue.ini, giving 2. It leaves vendor absent for linkFolders.
  EXPECT_EQ(base::refreshTree(shipped(), working(), readOnly), 2u);
  EXPECT_TRUE(fs::is_regular_file(working() / "themes" / "blue.ini"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(working() / "vendor")));

  // The links point at the shipped folders themselves, so a file inside vendor can be reached
  // through the working path.
  EXPECT_EQ(base::linkFolders(shipped(), working(), readOnly), 2u);  // no shipped fonts
  EXPECT_TRUE(fs::is_symlink(working() / "vendor"));
  EXPECT_EQ(fs::read_symlink(working() / "js"), shipped() / "js");
  EXPECT_TRUE(fs::is_regular_file(working() / "vendor" / "lib" / "a.js"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(working() / "fonts")));

  // A restart finds everything in place.
  EXPECT_EQ(base::refreshTree(shipped(), working(), readOnly), 0u);
  // A second run returning 0 shows that copies and links already in place are left as they are.
  EXPECT_EQ(base::linkFolders(shipped(), working(), readOnly), 0u);
}

// A dangling link whose target folder is gone is pointed at the shipped folder and counted. A real
// folder already at js is not replaced by a link, so the count is 1 and old.js survives.
TEST_F(FileTreeTest, ALinkToAMovedCheckoutIsMendedAndAnOldCopyKept) {
  fs::create_directories(working() / "js");
  std::ofstream(working() / "js" / "old.js") << "kept";
  fs::create_directories(working());
  fs::create_directory_symlink(base_ / "gone" / "vendor", working() / "vendor");

  EXPECT_EQ(base::linkFolders(shipped(), working(), {"vendor", "js"}), 1u);
  EXPECT_EQ(fs::read_symlink(working() / "vendor"), shipped() / "vendor");
  EXPECT_FALSE(fs::is_symlink(working() / "js"));
  EXPECT_TRUE(fs::exists(working() / "js" / "old.js"));
}

// The shipped folder as a person types it: the copies land in the same places.
TEST_F(FileTreeTest, ShippedFolderSpelledWithDotsOrSlashCopiesToTheSamePlaces) {
  // A trailing slash, a "." step and a ".." step each name the same shipped folder. home is
  // removed each round, so every spelling starts from nothing and must copy 2 again.
  for (const fs::path& spelled : {fs::path(shipped().string() + "/"), base_ / "." / "shipped",
                                  base_ / "home" / ".." / "shipped"}) {
    fs::remove_all(base_ / "home");
    EXPECT_EQ(base::refreshTree(spelled, working(), {"vendor", "js"}), 2u) << spelled;
    EXPECT_TRUE(fs::is_regular_file(working() / "css" / "site.css")) << spelled;
    EXPECT_TRUE(fs::is_regular_file(working() / "themes" / "blue.ini")) << spelled;
  }
}

}  // namespace
