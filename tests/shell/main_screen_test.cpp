// The main screen's geometry rules, the guided tour's placement and the
// user's picture element.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/GuidedTour.h"
#include "shell/MainFormScripts.h"
#include "shell/MainScreenGeometry.h"

namespace shell {
namespace {

// In the cases below, only types 2 and 3 give up room to the menu. For example, type 3 with a 260
// menu gives left 260 and width 1280 - 260 = 1020. Types 1 and 9 keep the full 1280 whatever the
// menu width.
TEST(MainScreenGeometry, WorkAreaBesideEachMenuLayout) {
  struct Case {
    const char* type;
    int menuWidth;
    WorkArea expected;
  } cases[] = {
      {"1", 260, {0, 1280}},    // the menu floats over the work area
      {"2", 40, {40, 1240}},    // beside the rail
      {"3", 260, {260, 1020}},  // beside the docked menu
      {"3", 0, {0, 1280}},      // the docked menu hidden
      {"9", 260, {0, 1280}},
  };
  for (const Case& c : cases) {
    const WorkArea area = workArea(c.type, 1280, c.menuWidth);
    EXPECT_EQ(area.left, c.expected.left) << c.type << " " << c.menuWidth;
    EXPECT_EQ(area.width, c.expected.width) << c.type << " " << c.menuWidth;
  }
}

// With the third argument true, 700 by 400 becomes 695 by 480, while a 500 height stays 500. With
// false, the size passes through unchanged.
TEST(MainScreenGeometry, PhoneHeldSidewaysKeepsItsHeight) {
  EXPECT_EQ(mainScreenSize(700, 400, true).width, 695);
  EXPECT_EQ(mainScreenSize(700, 400, true).height, 480);
  EXPECT_EQ(mainScreenSize(900, 500, true).height, 500);
  EXPECT_EQ(mainScreenSize(700, 400, false).width, 700);
  EXPECT_EQ(mainScreenSize(700, 400, false).height, 400);
}

// Each case passes arrow offsets ox and oy. For "down" the message top is expected at -54, which
// is 100 - 154, placing the panel above the target. An unknown or wrongly cased side yields all
// zeros.
TEST(GuidedTour, ArrowAndMessageByArrowSide) {
  // A 100 by 40 component at (200, 100); arrows 34 square; the message
  // panel 397 by 154 on a 1280 by 800 screen.
  const TourRect target{200, 100, 100, 40};
  struct Case {
    const char* arrow;
    int ox, oy;
    TourPlacement expected;
  } cases[] = {
      {"up", 0, 5, {200, 135, 200, 164}},
      {"down", 3, 0, {203, 100, 203, -54}},
      {"left", 10, 2, {270, 102, 299, 102}},
      {"right", 0, 0, {100, 100, 66, 100}},
      {"Up", 0, 5, {0, 0, 0, 0}},  // sides are lower-case words
      {"", 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Arguments in order: side, target, offsets, arrow width and height, message width and height,
    // screen width and height.
    const TourPlacement p = tourPlacement(c.arrow, target, c.ox, c.oy, 34, 34, 397, 154, 1280, 800);
    EXPECT_EQ(p.arrowLeft, c.expected.arrowLeft) << c.arrow;
    EXPECT_EQ(p.arrowTop, c.expected.arrowTop) << c.arrow;
    EXPECT_EQ(p.messageX, c.expected.messageX) << c.arrow;
    EXPECT_EQ(p.messageY, c.expected.messageY) << c.arrow;
  }
}

// A target near the bottom-right corner pulls the message back inside a 10 px margin. That gives x
// = 1280 - 397 - 10 = 873 and y = 800 - 154 - 10 = 636.
TEST(GuidedTour, MessageStaysOnTheScreen) {
  const TourPlacement p =
      tourPlacement("up", TourRect{1100, 700, 100, 40}, 0, 0, 34, 34, 397, 154, 1280, 800);
  EXPECT_EQ(p.messageX, 1280 - 397 - 10);
  EXPECT_EQ(p.messageY, 800 - 154 - 10);
}

TEST(GuidedTour, FileOfAFormIsItsLowerCaseName) {
  // The file sits in guide-tour under the given folder, named by the lower-cased form name plus
  // .ini.
  EXPECT_EQ(tourFilePath("/srv/files/", "MainForm"), "/srv/files/guide-tour/mainform.ini");
}

TEST(MainFormScripts, UserPictureComesOnlyFromThePicturesFolder) {
  // The process id keeps concurrent runs from sharing a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ov-pictures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The odd name exists as a real file, so its output shows percent-encoding rather than the
  // default picture.
  for (const char* name : {"ana.png", "passwd", "x\" onerror=\"alert(1).png"})
    std::ofstream(folder / name) << "x";
  // A directory with a picture's name must not count as a picture.
  std::filesystem::create_directories(folder / "dir.png");
  // The trailing slash is kept because the folder is passed as a prefix.
  const std::string pictures = folder.string() + "/";
  const std::string none(kDefaultUserPictureUrl);
  struct Case {
    const char* avatar;
    std::string src;
  } cases[] = {
      {"ana.png", "uploads/usuarios/ana.png"},
      {"uploads/usuarios/ana.png", "uploads/usuarios/ana.png"},
      {"../../etc/passwd", "uploads/usuarios/passwd"},
      {"C:\\fotos\\ana.png", "uploads/usuarios/ana.png"},
      {"x\" onerror=\"alert(1).png", "uploads/usuarios/x%22%20onerror%3D%22alert%281%29.png"},
      // No picture of the user's: ours, and no request that fails.
      {"avatar_1.png", none},
      {"dir.png", none},
      {"..", none},
      {"", none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(userPictureHtml(c.avatar, pictures),
              "<img id=\"userimg\" class=\"avatar img-thumbnail\" src=\"" + c.src +
                  "\" alt=\"User Img\">")
        << c.avatar;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace shell
