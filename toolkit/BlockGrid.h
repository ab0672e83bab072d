// The responsive block grid: panels named "ovBlock1" to "ovBlock5000" that a
// form or frame owns are laid out in rows of twelve columns, their column
// count, height and width chosen per breakpoint from their hint directives
// ("[[cols:xs-12 md-4 | hr:48 mobile-v-150 | noborder-top]]").
//
// The pass itself is ov_ResizeBlocksExecute (LayoutPasses.h). It runs in three
// phases over one list of blocks: collecting and vertical sizing (BlockGrid.cpp,
// with the height expressions of BlockHeights.cpp), hiding and heights that
// follow child blocks (BlockGrid.cpp), and widths and positions
// (BlockPlacement.cpp). Every pass starts again from the hints, so running it
// twice with the same parameters gives the same layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Component;
class Control;
}  // namespace ui

namespace toolkit {

// The height one breakpoint entry of a prepared "hr:" value gives
// ("xs-200 sm-(btnlkpclear+1) md-ovblock10", pAttrib "sm"): a number, the
// height of a named control, or "(name op number)". A divisor of 0 throws.
int ov_GetBlockHeight(ui::Control* oObj, ui::Component* pFrame, std::string_view pParamBlk,
                      std::string_view pAttrib);

// The number, as text, of the block pBlock follows in its row: the nearest
// lower-numbered enabled block of pFrameOrig.
std::string ov_GetBlockPrior(ui::Control* pBlock, ui::Component* pFrameOrig);

// ---- shared by the phases of the pass ----
namespace blockgrid {

// The seven width classes, chosen from the available width.
enum class Breakpoint { xs, sm, md, lg, xl, k4, k8, none };
Breakpoint breakpointFor(int availableWidth);

struct Screen {
  bool mobile = false;
  bool portrait = false;
  bool landscape = false;
};

// A number rounded to the nearest whole number, a half going to the even
// neighbour.
int roundHalfEven(double value);

// The block number of a name "ovBlock<n>" (case ignored, 1 to 5000, no
// leading zero), or 0.
int blockNumber(std::string_view name);

// Whether `frame` fills a tab sheet (a screen the main screen opened in a
// tab): the browser makes it as wide as the tab, not as designed.
bool fillsTab(const ui::Control& frame);

// Phase 3: widths and positions of the listed blocks (in ascending number).
// Controls filling a tab-filling `pFrame` take its width.
void placeBlocks(ui::Component* pFrame, const std::vector<ui::Control*>& blocks, int offset,
                 int borderOffset, int columns, const Screen& screen);

}  // namespace blockgrid
}  // namespace toolkit
