// The data-aware controls, the data grid and the data navigator
// (DBControls.h, DBGrid.h, DBNavigator.h), with their browser renderers
// (js/ov-grid.js and .css).
#pragma once

namespace ui {

// Registers their classes and browser files; registerPlatformClasses() calls it.
void registerDataControls();

}  // namespace ui
