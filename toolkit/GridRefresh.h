// The grid set-up of one data grid (the layout passes reach it for every
// sizing grid of a form through ov_DBGridUpdateAll, LayoutPasses.h).
#pragma once

namespace ui {
class DBGrid;
}  // namespace ui

namespace toolkit {

// Adds "ovAction_" + name + "[[title:|width:default]];" to the grid's column
// directive list for each action column ("... as ovAction_name") of its
// query that the list lacks, unless the list already holds a "width:default";
// then, with pCheckForceFit, fits the columns to the grid's width when no more
// columns show than the list's "grid-forcefit:" threshold for the device
// allows. A grid named "dbgExport" is left alone; pRefresh has no effect.
void ov_DBGridUpdate(ui::DBGrid* pGrid, bool pRefresh, bool pCheckForceFit);

}  // namespace toolkit
