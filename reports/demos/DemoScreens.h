// Registration of the demonstration screens that the "MEGA DEMO" group of
// the menu opens.
#pragma once

namespace reports {
// Once at start, after the camera screens.
void registerDemoScreens();
}  // namespace reports
