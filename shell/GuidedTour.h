// Guided tours: a screen's steps come from its tour file, the files
// folder's "guide-tour/" + the form's name in lower case + ".ini", one
// section "object" + step number per step (keys name, Offset_x, Offset_y,
// arrow, title, text). A step lays a frame over its component, shows the
// arrow of its side pointing at it and glides the message panel beside the
// arrow; a step without a name ends the tour. The routines that draw a step
// are ov_ShowTour and ov_NextTour of the service data module.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The tour file of a form.
std::string tourFilePath(std::string_view filesFolderPath, std::string_view formName);

struct TourRect {
  int left = 0, top = 0, width = 0, height = 0;
};
struct TourPlacement {
  int arrowLeft = 0, arrowTop = 0;
  int messageX = 0, messageY = 0;
};
// Where the arrow of side `arrow` ("up", "down", "left", "right"; any other
// text places both at 0, 0) goes for a component at `target`, with the
// step's offsets, and where the message panel of the given size glides,
// kept on a screen of screenWidth by screenHeight.
TourPlacement tourPlacement(std::string_view arrow, TourRect target, int offsetX, int offsetY,
                            int arrowWidth, int arrowHeight, int messageWidth, int messageHeight,
                            int screenWidth, int screenHeight);

}  // namespace shell
