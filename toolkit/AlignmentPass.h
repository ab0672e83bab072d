// The alignment pass: places, sizes, shows or hides the controls of a form
// or frame from their alignment directives ("hide:", "pos-l:", "scale:",
// "width:", "alignment:", "align:", "center:", "caption-dots:",
// "fontsize-r:", "caption-hide:"), by device: "mobile-v" (mobile layout,
// portrait), "mobile-h" (mobile layout, landscape), "mobile" (any mobile
// layout) and "desktop". The layout pass runs it over the main screen and
// the laid-out form.
#pragma once

#include <string_view>

namespace ui {
class Component;
class Control;
}  // namespace ui

namespace toolkit {

// Applies the directives of every control pFrame owns, in ownership order.
// An error ends the pass with an error alert naming the control. A null
// pFrame does nothing.
void ov_DynamicAlignment(ui::Component* pFrame);

// The "center:" directive of pObj: pParam1 its value ("parent xy",
// "ovBlock3 x:20%"), pParam2 the directive segment. False, after an error
// message, when a mode with offsets names a control that is not there.
bool DynamicAlignment_CENTER(ui::Component* pFrame, ui::Control* pObj, std::string_view pParam1,
                             std::string_view pParam2);

// Centres pObj vertically (pV) and horizontally (pH) in pObjParent, or in
// the screen when it is null; an offset is added to the area before halving.
void ov_CenterObj(ui::Control* pObj, const ui::Control* pObjParent, bool pV, bool pH, int pV_OffSet,
                  int pH_OffSet);

}  // namespace toolkit
