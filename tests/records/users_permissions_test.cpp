// The users screen's permission strings and permission lines, and the
// photo check: what a stored value means to the editor, how a switch
// changes its string, which column a menu line edits, which uploads are
// taken as photos.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "core/Crypta.h"
#include "platform/base/Random.h"
#include "records/screens/PermissionStrings.h"
#include "records/screens/UserPhoto.h"
#include "toolkit/QrImage.h"

namespace records {
namespace {

const std::string kAll(50, '1');
std::string denied(const std::string& head) {
  return head + std::string(50 - head.size(), '0');
}

TEST(UsersPermissionStrings, StoredValuesReadAsTheLogInCheckReadsThem) {
  const std::string stored = core::Crypta(denied("1111"), "12clientes");
  struct Case {
    std::string stored, code, column, clear;
  } cases[] = {
      {"", "12", "clientes", kAll},                // no row or no value
      {stored, "12", "clientes", denied("1111")},  // its own key
      {stored, "12", "CLIENTES", denied("1111")},  // the key takes the lower case
      {core::Crypta("1101", "3usuarios"), "3", "usuarios", denied("1101")},  // short: denied
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_PermissionStringOf(c.stored, c.code, c.column), c.clear) << c.column;
  // Another user's key reads other characters.
  EXPECT_NE(ov_PermissionStringOf(stored, "13", "clientes"), denied("1111"));
  // What the editor stores reads back under the same user and column.
  EXPECT_EQ(ov_PermissionStringOf(ov_StoredPermissionString(denied("101"), "5", "clientes"), "5",
                                  "clientes"),
            denied("101"));
}

TEST(UsersPermissionStrings, ASwitchChangesOnlyItsPosition) {
  EXPECT_EQ(ov_SetPermissionPosition(denied("1111"), 3, false), denied("1101"));
  EXPECT_EQ(ov_SetPermissionPosition(denied("1"), 6, true), denied("100001"));
  EXPECT_EQ(ov_SetPermissionPosition("1", 4, true), "1001");
  EXPECT_EQ(ov_SetPermissionPosition(kAll, 0, false), kAll);
  EXPECT_EQ(ov_SetPermissionPosition(kAll, 51, false), kAll);
}

TEST(UsersPermissionStrings, ALineNamesItsColumnAndLabel) {
  const std::string users =
      "ferramentas<|><i class=\"fas fa-user-cog\"></i><span> Usuários</span><|>usuarios<|><|>"
      "12.Cfg.Permis.: MASTER";
  TOVPermissionLine line = ov_ParsePermissionLine(users);
  EXPECT_EQ(line.Group, "ferramentas");
  EXPECT_EQ(line.Option, "<i class=\"fas fa-user-cog\"></i><span> Usuários</span>");
  EXPECT_EQ(line.Column, "usuarios");
  EXPECT_EQ(line.Label, "Cfg.Permis.: MASTER");
  EXPECT_FALSE(line.Master);

  struct Case {
    std::string table, field, column;
  } cases[] = {
      {"__reportMenuClientes", "", "reportmenuclientes"},  // a form of its own
      {"clientes", "VENDAS", "vendas"},                    // the restriction field wins
      {"tabela__FormX", "campo", "formx"},                 // a table with its form
      {"Clientes", "", "clientes"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        ov_ParsePermissionLine("g<|>o<|>" + c.table + "<|>" + c.field + "<|>1.Acessar").Column,
        c.column)
        << c.table;
  EXPECT_TRUE(ov_ParsePermissionLine("g<|>o<|>t<|><|>4.OVMaster").Master);
  EXPECT_TRUE(ov_ParsePermissionLine("g<|>o<|>t<|><|>4.OVMasterHidden").Master);
}

class UserPhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("ov-photo-" + base::randomHex(6));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(UserPhotoTest, OnlyAWholePngWithinTheLimitsIsTaken) {
  const std::string png = toolkit::ov_QRCodePng("photo");
  EXPECT_EQ(ov_CheckUserPhoto(write("ok.png", png)), "");
  const std::string jpeg =
      std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13) + std::string(200, '\x20');
  EXPECT_NE(ov_CheckUserPhoto(write("renamed.png", jpeg)), "");
  EXPECT_NE(ov_CheckUserPhoto(write("cut.png", png.substr(0, png.size() / 2))), "");
  EXPECT_NE(ov_CheckUserPhoto(write("big.png", png + std::string(kUserPhotoMaxBytes, '\0'))), "");
  EXPECT_NE(ov_CheckUserPhoto(folder_ / "missing.png"), "");
}

// A grey PNG of the given size, as an upload would bring it.
std::string greyPng(unsigned width, unsigned height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_GRAY;
  const std::vector<png_byte> pixels(static_cast<size_t>(width) * height, 0x80);
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
  png_image_free(&image);
  return bytes;
}

TEST_F(UserPhotoTest, APictureLargerThanAPhotoNeedsIsRefusedByItsHeader) {
  EXPECT_EQ(ov_CheckUserPhoto(write("square.png", greyPng(2048, 2048))), "");
  for (auto [width, height] : {std::pair{2049u, 1u}, std::pair{1u, 2049u}})
    EXPECT_NE(ov_CheckUserPhoto(write("large.png", greyPng(width, height))).find("2048 pixels"),
              std::string::npos)
        << width << "x" << height;
  // Only the header: refused for its size, not for the missing picture.
  const std::string header = greyPng(4096, 4096).substr(0, 33);
  EXPECT_NE(ov_CheckUserPhoto(write("header.png", header)).find("2048 pixels"), std::string::npos);
}

// Uploads checked at once while every decode turn is taken all wait; one
// turn given back lets them through one after another.
TEST_F(UserPhotoTest, NoMorePhotosAreDecodedAtOnceThanTheTurnsAllow) {
  const auto photo = write("photo.png", greyPng(512, 512));
  std::vector<std::future<std::string>> checks;
  auto& turns = ov_UserPhotoDecodeTurns();
  for (int i = 0; i < kUserPhotoDecodesAtOnce; ++i) turns.acquire();
  // Given back before the checks are waited for, whatever fails.
  struct Held {
    std::counting_semaphore<kUserPhotoDecodesAtOnce>& turns;
    std::ptrdiff_t count = kUserPhotoDecodesAtOnce;
    ~Held() {
      if (count > 0) turns.release(count);
    }
  } held{turns};

  for (int i = 0; i < 8; ++i)
    checks.push_back(std::async(std::launch::async, [&] { return ov_CheckUserPhoto(photo); }));
  EXPECT_EQ(checks.front().wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  for (auto& check : checks)
    EXPECT_EQ(check.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "a decode ran without a turn";

  turns.release();
  --held.count;
  for (auto& check : checks) {
    ASSERT_EQ(check.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(check.get(), "");
  }
}

TEST_F(UserPhotoTest, APhotoIsStoredUnderTheUsersNameAndReplacesTheOldOne) {
  const auto photos = folder_ / "uploads" / "usuarios";
  const std::string first = toolkit::ov_QRCodePng("one"), second = toolkit::ov_QRCodePng("two");
  EXPECT_EQ(ov_StoreUserPhoto(write("evil name.png", first), photos, 7), photos / "user_7.png");
  EXPECT_EQ(ov_StoreUserPhoto(write("other.png", second), photos, 7), photos / "user_7.png");
  std::ifstream in(photos / "user_7.png", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), second);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(photos), {}), 1);
}

}  // namespace
}  // namespace records
