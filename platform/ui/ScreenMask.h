// Wait masks: an overlay with a spinner and a message that keeps the user
// from clicking while the server works.
//
// ShowMask covers one control (a form, a panel), ShowScreenMask the whole
// page; both travel as scripts of the current answer, so a handler that goes
// on working after showing one calls session()->flush() to get it on screen
// at once. A button with ShowMaskOnClick needs no round trip: the browser
// masks the screen before it posts the click and unmasks it when the answer
// has ended.
#pragma once

#include <string>
#include <string_view>

namespace ui {

class Button;
class Control;

void ShowMask(Control& target, std::string_view message);
void HideMask(Control& target);
// Over the current session's whole page.
void ShowScreenMask(std::string_view message);
void HideScreenMask();

// The wait mask of a button while its click runs (the button's attached
// properties ShowMaskOnClick and MaskMessage).
void setMaskOnClick(Button& button, bool enabled, std::string_view message = {});

// The spinner picture of every mask: a path below the files folder
// ("images/loader.gif"), or "" for the built-in spinner. Set at start;
// throws std::invalid_argument for a path that leaves the files folder.
void setLoadMaskImage(std::string path);
// The address of that picture ("/files/images/loader.gif"), or "".
std::string loadMaskImageUrl();

// Attaches ShowMaskOnClick and MaskMessage to the button class.
void attachButtonMaskProperties();

}  // namespace ui
