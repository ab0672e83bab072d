// The responsive block grid: column counts and heights per breakpoint, the
// height expressions, hiding and heights that follow child blocks, rows of
// twelve columns with their borders, nested containers, the override file,
// run-time blocks and collapsing heads. The figures are worked examples: a
// 1215-pixel container with a border offset and gap of 15 gives columns of
// 100 pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ServerModule.h"
#include "toolkit/BlockGrid.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/RunTimeBlocks.h"

namespace {

struct Screen {
  bool mobile = false, portrait = false, landscape = false;
};
constexpr Screen kDesktop{};
constexpr Screen kPortrait{true, true, false};
constexpr Screen kLandscape{true, false, true};

// One pass with the parameters the layout pass gives: offset 15, twelve
// columns, the available width w.
void layout(ui::Component* frame, int w, Screen s = kDesktop) {
  toolkit::ov_ResizeBlocksExecute(frame, 0, 15, 15, 12, w, 800, 165, 165, s.mobile, s.portrait,
                                  s.landscape, !s.mobile);
}

class BlockGrid : public ::testing::Test {
 protected:
  BlockGrid() {
    frame.Name = "frmDEMO_FORMS";
    frame.Width = 1215;
    frame.Height = 900;
  }
  ui::ContainerPanel* block(int n, std::string hint, ui::Control* parent = nullptr, int h = 40) {
    auto* b = ui::make<ui::ContainerPanel>(&frame);
    b->Name = "ovBlock" + std::to_string(n);
    b->Hint = std::move(hint);
    b->setParent(parent ? parent : &frame);
    b->Height = h;
    return b;
  }
  ui::Frame frame{nullptr};
};

TEST_F(BlockGrid, FourMediumBlocksFillARowAndWrap) {
  std::vector<ui::Control*> b;
  for (int n = 1; n <= 4; ++n) b.push_back(block(n, "[[cols:xs-12 sm-12 md-4]]", nullptr, 40 + n));
  layout(&frame, 1215);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b[i]->Width, 385) << i;
    EXPECT_EQ(b[i]->Left, 15 + 400 * i) << i;
    EXPECT_EQ(b[i]->Top, 15) << i;
    EXPECT_EQ(b[i]->Tag, 4) << i;
  }
  EXPECT_EQ(b[3]->Left, 15);
  EXPECT_EQ(b[3]->Top, 15 + 15 + 43);  // the row's last block sets the next row's top

  // A second pass with the same parameters gives the same layout.
  const std::string hint = b[0]->Hint;
  layout(&frame, 1215);
  EXPECT_EQ(b[3]->Top, 73);
  EXPECT_EQ(b[0]->Hint, hint);
}

TEST_F(BlockGrid, AFixedWidthLastBlockStandsFlushRight) {
  auto* wide = block(1, "[[cols:10]]");
  auto* narrow = block(2, "[[cols:2|noborder-all|width:36]]");
  layout(&frame, 1215);
  EXPECT_EQ(wide->Left, 15);
  EXPECT_EQ(wide->Width, 1164);
  EXPECT_EQ(narrow->Left, 1179);
  EXPECT_EQ(narrow->Width, 36);
  EXPECT_NE(wide->Hint.find("cols:xs-10 sm-10 md-10 lg-10 xl-10 4k-10 8k-10"), std::string::npos);
}

TEST_F(BlockGrid, ColumnCountsPerBreakpoint) {
  struct Case {
    const char* hint;
    int width;
    Screen screen;
    long long tag;
  } cases[] = {
      {"[[cols:xs-12 sm-12 md-4]]", 400, kDesktop, 12},
      {"[[cols:xs-12 sm-12 md-4]]", 401, kDesktop, 4},
      {"[[cols:xs-12 sm-12 md-4]]", 2500, kDesktop, 4},    // md stands in for 4k
      {"[[cols:xs-12 sm-12 md-4]]", 1000, kPortrait, 12},  // sm wins on a phone
      {"[[cols:xs-12 sm-12 md-6 lg-3 xl-3]]", 2500, kDesktop, 6},
      {"[[cols:xs-0 sm-0 md-7]]", 150, kDesktop, 0},
      {"[[round:all]]", 150, kDesktop, 12},
      {"[[round:all]]", 1000, kDesktop, 3},
  };
  for (const auto& c : cases) {
    auto* b = block(1, c.hint);
    layout(&frame, c.width, c.screen);
    EXPECT_EQ(b->Tag, c.tag) << c.hint << " at " << c.width;
    b->Free();
  }
  auto* b = block(1, "[[round:all]]");
  layout(&frame, 1000);
  EXPECT_EQ(b->Hint, "[[round:all | cols:12]]");
  layout(&frame, 1000);
  EXPECT_EQ(b->Hint, "[[round:all|cols:xs-12 sm-12 md-12 lg-12 xl-12 4k-12 8k-12]]");

  auto* old = block(2, "[[cols:xs-6]]");
  old->Tag = 9;
  layout(&frame, 8000);  // above every breakpoint, without an md entry: unchanged
  EXPECT_EQ(old->Tag, 9);
}

TEST_F(BlockGrid, HeightsPerBreakpointAndScreen) {
  auto* parent = block(1, "[[cols:12]]", nullptr, 333);
  struct Case {
    const char* hint;
    int width;
    Screen screen;
    int height;
  } cases[] = {
      {"[[hr:48 mobile-v-150 mobile-h-150]]", 1000, kDesktop, 48},
      {"[[hr:48 mobile-v-150 mobile-h-150]]", 380, kPortrait, 150},
      {"[[hr:48 mobile-v-150 mobile-h-150]]", 700, kLandscape, 150},
      {"[[hr:48 mobile-150]]", 380, kPortrait, 150},
      {"[[hr:xs-200 sm-300 md-130]]", 150, kDesktop, 200},
      {"[[hr:xs-200 sm-300 md-130]]", 300, kDesktop, 300},
      {"[[hr:xs-200 sm-300 md-130]]", 2000, kDesktop, 130},
      {"[[hr:xs-200]]", 1000, kDesktop, 52},
      {"[[hr:md-50%]]", 1000, kDesktop, 166},  // 166.5 goes to the even neighbour
      {"[[hr:md-50%]]", 150, kDesktop, 166},
      {"[[hr:ovBlock1]]", 1000, kDesktop, 333},
      {"[[min-height:200 mobile-220]]", 1000, kDesktop, 200},
      {"[[min-height:200 mobile-220]]", 380, kPortrait, 220},
      {"[[max-height:100.5]]", 1000, kDesktop, 100},
  };
  for (const auto& c : cases) {
    auto* b = block(2, c.hint, parent, 180);
    layout(&frame, c.width, c.screen);
    EXPECT_EQ(b->Height, c.height) << c.hint << " at " << c.width;
    b->Free();
  }
  auto* tall = block(2, "[[min-height:200 mobile-220]]", parent, 250);
  layout(&frame, 1000);
  EXPECT_EQ(tall->Height, 250);
}

TEST_F(BlockGrid, HeightExpressions) {
  auto* button = ui::make<ui::Button>(&frame);
  button->Name = "btnLkpClear";
  button->Height = 35;
  auto* ten = block(10, "", nullptr, 48);
  auto* self = block(1, "", nullptr, 77);
  struct Case {
    const char* value;
    const char* code;
    int height;
  } cases[] = {
      {"xs-200 sm-300 md-130", "sm", 300},
      {"xs-(btnlkpclear+1) sm-(btnlkpclear+1) md-ovblock10", "xs", 36},
      {"xs-(btnlkpclear+1) sm-(btnlkpclear+1) md-ovblock10", "md", 48},
      {"md-(ovblock10-8)", "md", 40},
      {"md-(ovblock10*2)", "md", 96},
      {"md-(ovblock10/5)", "md", 9},
      {"md-(ovblock10+)", "md", 48},
      {"md-(ovblock10+5", "md", 48},
      {"md-(nothing+5)", "md", 77},
      {"md-nothing", "md", 0},
      {"xs-(btnsmall+2) sm-100", "sm", 100},
      {"md-12a", "md", 0},
      {"md-1234567", "md", 12345},
  };
  for (const auto& c : cases)
    EXPECT_EQ(toolkit::ov_GetBlockHeight(self, &frame, c.value, c.code), c.height) << c.value;
  EXPECT_THROW(toolkit::ov_GetBlockHeight(self, &frame, "md-(ovblock10/0)", "md"),
               std::runtime_error);
  (void)ten;
}

TEST_F(BlockGrid, AnExpressionErrorEndsCollectingAndTheRestIsStillPlaced) {
  auto* first = block(1, "[[cols:6]]");
  auto* broken = block(2, "[[cols:6|hr:xs-(ovBlock1/0) md-(ovBlock1/0)]]");
  auto* after = block(3, "[[cols:6]]");
  after->Left = 999;
  layout(&frame, 1000);
  EXPECT_EQ(first->Width, 585);  // placed: phase 3 ran over what was listed
  EXPECT_EQ(after->Left, 999);   // not listed in this pass
  (void)broken;
}

TEST_F(BlockGrid, DisabledBlocksAreLeftAlone) {
  auto* one = block(1, "[[cols:4]]");
  block(2, "[[cols:4]]");
  auto* five = block(5, "[[ cols:4 ]]");
  five->Enabled = false;
  five->SetBounds(7, 7, 7, 7);
  auto* seven = block(7, "[[cols:4]]");
  layout(&frame, 1215);
  EXPECT_EQ(five->Hint, "[[ cols:4 ]]");
  EXPECT_EQ(five->Left, 7);
  EXPECT_EQ(seven->Left, 815);
  EXPECT_EQ(toolkit::ov_GetBlockPrior(seven, &frame), "2");
  EXPECT_EQ(toolkit::ov_GetBlockPrior(one, &frame), "1");
}

TEST_F(BlockGrid, HidingKeepsTheHeightForWiderScreens) {
  auto* b = block(1, "[[cols:6|hide:mobile]]", nullptr, 60);
  auto* next = block(2, "[[cols:6]]");
  layout(&frame, 380, kPortrait);
  EXPECT_EQ(b->Height, 0);
  EXPECT_EQ(b->Width, 0);
  EXPECT_NE(b->Hint.find("hideh:60"), std::string::npos);
  EXPECT_EQ(next->Left, 15);  // takes the hidden block's place
  layout(&frame, 1215);
  EXPECT_EQ(b->Height, 60);
}

// Children anchored right keep their distance to the block's right edge as
// the pass sets its width, as they would in the browser: an edit anchored on
// both sides stretches (and so do its own children), a button moves, an
// aligned label is the browser's to stretch. The distances hold across
// screens, also for a block hidden on one of them.
TEST_F(BlockGrid, ChildrenAnchoredRightFollowTheBlocksWidth) {
  auto child = [](ui::Control* parent, int left, int width, ui::TAnchors anchors) {
    auto* c = ui::make<ui::Panel>(parent);
    c->setParent(parent);
    c->SetBounds(left, 20, width, 28);
    c->Anchors = anchors;
    return c;
  };
  const ui::TAnchors stretched{true, true, true, false}, right{false, true, true, false};
  // The distances of a block's children: the edit's and its inner child's to
  // the right edges, the button's left to the block's right edge, the right
  // edge of a child anchored left, the aligned label's width.
  std::vector<std::function<std::vector<int>()>> distances;
  for (const char* hint :
       {"[[cols:xs-12 sm-12 md-6]]", "[[cols:xs-12 sm-12 md-6|hide:mobile-h]]"}) {
    auto* b = block(static_cast<int>(distances.size()) + 1, hint);
    b->Width = 420;  // its design width
    auto* edit = child(b, 74, 282, stretched);
    auto* inner = child(edit, 200, 40, right);
    auto* button = child(b, 357, 25, right);
    auto* kept = child(b, 10, 30, ui::TAnchors{});
    auto* label = child(b, 0, 410, stretched);
    label->Align = ui::TAlign::alTop;
    distances.push_back([=] {
      if (b->Width == 0) return std::vector<int>{};  // hidden on this screen
      return std::vector<int>{b->Width - (edit->Left + edit->Width), edit->Width - inner->Left,
                              b->Width - button->Left, kept->Left + kept->Width, label->Width};
    });
  }
  const std::vector<int> designed{64, 82, 63, 40, 410};
  for (auto [width, screen] : {std::pair{1215, kDesktop}, std::pair{380, kPortrait},
                               std::pair{700, kLandscape}, std::pair{1215, kDesktop}}) {
    layout(&frame, width, screen);
    EXPECT_EQ(distances[0](), designed) << width;
    if (screen.landscape)
      EXPECT_EQ(distances[1](), std::vector<int>{}) << width;
    else
      EXPECT_EQ(distances[1](), designed) << width;
  }
}

TEST_F(BlockGrid, HeightFollowsChildBlocks) {
  auto* menu = block(1, "[[cols:12|hr-childs:xs-exp sm-exp md-fix]]", nullptr, 300);
  block(2, "[[cols:12|noborder-top]]", menu, 42);
  for (int n = 3; n <= 11; ++n) block(n, "[[cols:12]]", menu, 36);
  layout(&frame, 150);
  EXPECT_EQ(menu->Height, 509);  // 42 + 9 x 36 + 15 x 8.5 (to 128) + 15
  EXPECT_NE(menu->Hint.find("hr-sumchild:300=509"), std::string::npos) << menu->Hint;
  layout(&frame, 1000);
  EXPECT_EQ(menu->Height, 300);

  menu->Hint = "[[cols:12|hr-childs:xs-exp sm-exp md-fix expanded-42]]";
  layout(&frame, 1000);
  EXPECT_EQ(menu->Height, 42);
  EXPECT_TRUE(menu->HasCls("ov-scrollbar-hidden"));
  menu->Hint = "[[cols:12|hr-childs:xs-exp sm-exp md-fix]]";
  layout(&frame, 1000);
  EXPECT_FALSE(menu->HasCls("ov-scrollbar-hidden"));
}

TEST_F(BlockGrid, ABlockAfterANestedContainerContinuesItsParentsRow) {
  auto* five = block(5, "[[cols:6]]", nullptr, 100);
  auto* ten = block(10, "[[cols:6]]", five);
  auto* eleven = block(11, "[[cols:6]]", five);
  auto* twelve = block(12, "[[cols:6]]");
  layout(&frame, 1215);
  EXPECT_EQ(five->Width, 585);
  EXPECT_EQ(ten->Left, 15);
  EXPECT_EQ(eleven->Left, 15 + ten->Width + 15);
  EXPECT_EQ(twelve->Left, 615);  // beside block 5, not below block 11
  EXPECT_EQ(twelve->Top, 15);
}

TEST_F(BlockGrid, AScreenInATabLaysItsBlocksOutForTheTabsWidth) {
  // The scroll box filling the screen keeps its design width; the screen
  // filling a tab has been made as wide as a phone's tab.
  ui::Form host{nullptr};
  auto* pages = ui::make<ui::PageControl>(&host);
  pages->setParent(&host);
  auto* sheet = ui::make<ui::TabSheet>(&host);
  sheet->setPageControl(pages);
  auto* box = ui::make<ui::ScrollBox>(&frame);
  box->setParent(&frame);
  box->Align = ui::TAlign::alClient;
  box->Width = 1000;
  auto* wide = block(1, "[[cols:12]]", box);
  auto* half = block(2, "[[cols:6]]", box);
  frame.Width = 390;

  // Not in a tab, the box's own width counts.
  layout(&frame, 388, kPortrait);
  EXPECT_EQ(wide->Width, (1000 - 7) / 12 * 12 - 15);

  frame.Align = ui::TAlign::alClient;
  frame.setParent(sheet);
  layout(&frame, 388, kPortrait);
  EXPECT_EQ(box->Width, 390);
  EXPECT_EQ(wide->Width, (390 - 7) / 12 * 12 - 15);
  EXPECT_EQ(half->Width, (390 - 7) / 12 * 6 - 15);

  // Beside a column on either side the box is narrower than the screen by an
  // amount not known here: its own width counts again.
  auto* column = ui::make<ui::ContainerPanel>(&frame);
  column->setParent(&frame);
  for (const auto& [side, name] :
       {std::pair{ui::TAlign::alLeft, "left"}, std::pair{ui::TAlign::alRight, "right"}}) {
    SCOPED_TRACE(name);
    column->Align = side;
    box->Width = 300;
    layout(&frame, 388, kPortrait);
    EXPECT_EQ(box->Width, 300);
    EXPECT_EQ(wide->Width, (300 - 7) / 12 * 12 - 15);
  }
  frame.setParent(nullptr);
}

TEST_F(BlockGrid, TheOverrideFileReplacesABlocksHint) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("ov-blocks-" + std::to_string(::getpid()));
  fs::create_directories(root / "files" / "ov-forms");
  ui::ServerModule server;
  server.setPaths(root, root / "files");
  std::ofstream(root / "files" / "ov-forms" / "frmdemo_forms.ini")
      << "[ovBlock40]\ncmd=cols:xs-12 md-6\n";
  frame.Hint = "[[round:all]]";
  auto* b = block(40, "[[cols:12]]");
  layout(&frame, 1215);
  EXPECT_EQ(b->Width, 585);
  EXPECT_EQ(frame.Hint, "[[ovfrmloaded:|round:all]]");
  layout(&frame, 1215);
  EXPECT_EQ(frame.Hint, "[[ovfrmloaded:|round:all]]");

  ui::Frame dotted(nullptr);
  dotted.Name = "../x";  // never a path part
  layout(&dotted, 1215);
  fs::remove_all(root);
}

TEST_F(BlockGrid, RunTimeBlocksAreFoundAgainByName) {
  for (int round = 0; round < 2; ++round)
    for (int n = 1; n <= 6; ++n)
      ASSERT_NE(toolkit::ov_CreateBlock(&frame, &frame, n, 100, 48, "[[cols:6]]"), nullptr);
  block(1001, "[[cols:12]]");
  EXPECT_EQ(frame.ComponentCount(), 7);
  layout(&frame, 1215);
  auto at = [&](int n) {
    return static_cast<ui::Control*>(frame.FindComponent("ovBlock" + std::to_string(n)));
  };
  EXPECT_EQ(at(2)->Left, 615);
  EXPECT_EQ(at(3)->Top, 15 + 15 + 48);
  EXPECT_EQ(at(6)->Top, 2 * (15 + 48) + 15);

  auto* c1 = toolkit::ov_CreateContainer(&frame, &frame, "pgbadge_3", 10, 10, 5, 6, "");
  EXPECT_EQ(toolkit::ov_CreateContainer(&frame, &frame, "pgbadge_3", 10, 10, 5, 6, ""), c1);
  EXPECT_EQ(c1->Name, "ovContainer_pgbadge_3");
  auto* l1 = toolkit::ov_CreateLabel(&frame, c1, "pgbadge_3", 10, 10, 5, 6, "[[center:parent x]]");
  EXPECT_EQ(l1->Name, "ovLabel_pgbadge_3");
  EXPECT_EQ(l1->Parent(), c1);
  EXPECT_EQ(toolkit::ov_CreateLabel(&frame, c1, "bad name", 1, 1, 1, 1, ""), nullptr);

  toolkit::ov_ClearBlocks(&frame, 5, 3);
  EXPECT_NE(frame.FindComponent("ovBlock1"), nullptr);
  toolkit::ov_ClearBlocks(&frame, 0, 0);
  EXPECT_EQ(frame.FindComponent("ovBlock6"), nullptr);
  EXPECT_NE(frame.FindComponent("ovBlock1001"), nullptr);
}

}  // namespace
