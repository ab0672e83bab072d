// The platform's service components: the alert (TUniSweetAlert), the upload
// window (TUniFileUpload), the wait masks of buttons, and the browser
// scripts and style sheets they need.
#pragma once

namespace ui {
// Registers them; called by registerPlatformClasses, any number of times.
void registerServiceControls();
}  // namespace ui
