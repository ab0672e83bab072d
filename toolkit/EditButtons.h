// The link, dial and mail buttons beside edits: their places, and the
// addresses they open: taken from the button's hint, else from the edit's
// text, so they are outside input and are checked before they reach a
// script.
#pragma once

#include <string>
#include <string_view>

namespace ui {
class Component;
}

namespace toolkit {

// Puts the link, dial and mail buttons of the form's edits at their edits'
// right edges again, once the blocks holding them have their widths.
void ov_PlaceEditButtons(ui::Component& form);

// The address the link button opens: blanks and control characters around
// it dropped, "http://" put in front when it names no scheme; "" when it
// names any scheme other than http or https (javascript:, data:, file:...).
std::string ov_LinkAddress(std::string_view pText);

// The number the dial button calls: the digits, "+", "*" and "#" of the
// text, in order.
std::string ov_DialNumber(std::string_view pText);

}  // namespace toolkit
