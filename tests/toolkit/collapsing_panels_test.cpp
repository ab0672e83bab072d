// Collapsing panels: the start state and icon a head takes, folding and
// unfolding its block through the fold marker, the accordion walk over heads
// 01 to 03, and the folded height the block grid gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "tests/toolkit/TextHas.h"
#include "toolkit/CollapsingPanels.h"
#include "toolkit/LayoutPasses.h"

namespace {

// Fixture holding a frame 1215 wide named frmPanels; blocks and heads are made with the frame as
// their owner.
class CollapsingPanels : public ::testing::Test {
 protected:
  CollapsingPanels() {
    frame.Name = "frmPanels";
    frame.Width = 1215;
  }
  // Makes block "ovBlock<n>" 200 high with one child "ovBlock<n*10>" 100 high. Once unfolded and
  // laid out, the block takes its child's 100 plus the two 15 border offsets, not its own 200.
  ui::ContainerPanel* block(int n) {
    auto* b = ui::make<ui::ContainerPanel>(&frame);
    b->Name = "ovBlock" + std::to_string(n);
    b->Hint = "[[cols:12|hr-childs:xs-exp sm-exp md-exp]]";
    b->setParent(&frame);
    b->Height = 200;
    auto* child = ui::make<ui::ContainerPanel>(&frame);
    child->Name = "ovBlock" + std::to_string(n * 10);
    child->Hint = "[[cols:12]]";
    child->setParent(b);
    child->Height = 100;
    return b;
  }
  // A head is a label whose hint names the block it folds and, after "off-", the height that block
  // has when folded.
  ui::Label* head(const std::string& name, const std::string& hint) {
    auto* l = ui::make<ui::Label>(&frame);
    l->Name = name;
    l->Hint = hint;
    return l;
  }
  // Runs the block layout pass, which turns the fold marker in a block's hint into its height and
  // classes.
  void layout() {
    toolkit::ov_ResizeBlocksExecute(&frame, 0, 15, 15, 12, 1215, 800, 165, 165, false, false, false,
                                    true);
  }
  ui::Frame frame{nullptr};
};

TEST_F(CollapsingPanels, StartStateAndIconOfAHead) {
  block(40);
  auto* open = head("labOpen", "[[collapse:ovBlock40 off-28]]");
  toolkit::ov_CollapseSetup(&frame, open);
  // An open head gets the up-angle icon and the default classes added to its hint, and it gets a
  // click handler.
  EXPECT_TRUE(has(open->Hint, "ico:fas-angle-up")) << open->Hint;
  EXPECT_TRUE(has(open->Hint, "cls:color-black ov-font-size-16 ov-cursor-pointer"));
  EXPECT_TRUE(open->hasEvent("OnClick"));
  const std::string once = open->Hint;
  // Running the setup again must leave the hint unchanged, so the icon and classes are not added
  // twice.
  toolkit::ov_CollapseSetup(&frame, open);  // the set-up happens once
  EXPECT_EQ(open->Hint, once);

  auto* b = block(41);
  auto* folded = head("labFolded", "[[collapse:ovBlock41 off-28 collapsed]]");
  toolkit::ov_CollapseSetup(&frame, folded);
  EXPECT_TRUE(has(folded->Hint, "ico:fas-angle-down"));
  // A head marked collapsed folds its block from the start: the block's hint gains "expanded-28",
  // taken from off-28, and the head shows the down angle.
  EXPECT_TRUE(has(b->Hint, "expanded-28")) << b->Hint;

  int n = 42;
  // Both spellings of the mobile-only word are tried; on this desktop-sized frame the block stays
  // open.
  for (const char* mobileWord : {"collapsed:mobile", "collapsed-mobile"}) {
    auto* b2 = block(++n);
    auto* mobileOnly =
        head("labMobile" + std::to_string(n),
             "[[collapse:ovBlock" + std::to_string(n) + " off-28 " + mobileWord + "]]");
    toolkit::ov_CollapseSetup(&frame, mobileOnly);  // a desktop screen: open
    EXPECT_TRUE(has(mobileOnly->Hint, "ico:fas-angle-up")) << mobileWord;
    EXPECT_FALSE(has(b2->Hint, "expanded-")) << mobileWord;
  }

  // A head that brings its own cls gets no icon added but still gets its click handler.
  auto* own = head("labOwn", "[[collapse:ovBlock40|cls:text-primary]]");
  toolkit::ov_CollapseSetup(&frame, own);
  EXPECT_FALSE(has(own->Hint, "ico:"));
  EXPECT_TRUE(own->hasEvent("OnClick"));
}

TEST_F(CollapsingPanels, AccordionFoldsTheOthersWhenOneOpens) {
  ui::ContainerPanel* blocks[3];
  ui::Label* heads[3];
  for (int i = 0; i < 3; ++i) {
    blocks[i] = block(i + 1);
    heads[i] = head("labHead0" + std::to_string(i + 1),
                    "[[collapse:ovBlock" + std::to_string(i + 1) + " off-28]]");
    heads[i]->Caption = "<i class=\"fas fa-angle-up\"></i>Group";
  }
  // A block counts as folded when its hint carries an "expanded-" marker.
  auto folded = [&](int i) { return has(blocks[i]->Hint, "expanded-"); };

  // Clicking an open numbered head folds only its own block; the other two stay open.
  toolkit::ov_Collapse(heads[1], &frame, heads[1]);
  EXPECT_FALSE(folded(0));
  EXPECT_TRUE(folded(1));
  EXPECT_FALSE(folded(2));
  EXPECT_TRUE(has(heads[1]->Caption, "fa-angle-down"));
  layout();
  // Once laid out, a folded block is as high as its off- value, 28, and gets classes that hide its
  // scrollbar and mark it folded.
  EXPECT_EQ(blocks[1]->Height, 28);
  EXPECT_TRUE(blocks[1]->HasCls("ov-scrollbar-hidden"));
  EXPECT_TRUE(blocks[1]->HasCls("ov-folded"));

  // Clicking the same head again unfolds its block and folds the blocks of the other numbered
  // heads, whose icons turn down.
  toolkit::ov_Collapse(heads[1], &frame, heads[1]);
  EXPECT_TRUE(folded(0));
  EXPECT_FALSE(folded(1));
  EXPECT_TRUE(folded(2));
  EXPECT_TRUE(has(heads[1]->Caption, "fa-angle-up"));
  EXPECT_TRUE(has(heads[0]->Caption, "fa-angle-down"));
  layout();
  EXPECT_EQ(blocks[1]->Height, 100 + 15 + 15);  // its child with the border offsets
  EXPECT_FALSE(blocks[1]->HasCls("ov-scrollbar-hidden"));
  EXPECT_FALSE(blocks[1]->HasCls("ov-folded"));
}

TEST_F(CollapsingPanels, AHeadWithoutANumberActsAlone) {
  auto* b = block(7);
  // "labClone" ends in no number, so it is outside the accordion; clicking it folds only its own
  // block, to its off-10 height.
  auto* lone = head("labClone", "[[collapse:ovBlock7 off-10]]");
  toolkit::ov_Collapse(lone, &frame, lone);
  EXPECT_TRUE(has(b->Hint, "expanded-10"));
  auto* missing = head("labMissing01", "[[collapse:ovBlock99 off-10]]");
  toolkit::ov_Collapse(missing, &frame, missing);  // no block: nothing folds, no error
}

}  // namespace
