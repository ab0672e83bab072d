// Further controls: page control and tab sheets, tree menu, popup menu,
// timer, date and time picker, spin edit, string grid and status bar, with
// their browser renderers (js/ov-controls-more.js and .css).
#pragma once

namespace ui {

// Registers their classes and browser files; registerPlatformClasses() calls it.
void registerMoreControls();

}  // namespace ui
