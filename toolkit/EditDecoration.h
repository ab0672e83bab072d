// Edit decoration beyond the pass itself (LayoutPasses.h): the focus and
// blur handlers of one control, and the places of required marks.
#pragma once

#include <string_view>

namespace ui {
class Component;
}  // namespace ui

namespace toolkit {

// Puts the required marks of the form's edits that fill their containers'
// width at those edits' right edges again, once the blocks holding them
// have their widths (other marks follow their edits by their anchors).
void ov_PlaceRequiredMarks(ui::Component& form);

// Gives pObj browser focus and blur handlers: the input takes
// pEDIT_FOCUS_COLOR while focused and pEDIT_COLOR after (both with
// pEDIT_FONT_COLOR), unless its hint says "focus-color:off"; either way the
// main screen's HTML frame receives "_onFocus" and "_onBlur" with the
// parameters pform (pFormFrame's name) and pobj (pObj's name).
void ov_AddFocusBlur(ui::Component* pFormFrame, ui::Component* pObj, std::string_view pEDIT_COLOR,
                     std::string_view pEDIT_FOCUS_COLOR, std::string_view pEDIT_FONT_COLOR);

}  // namespace toolkit
