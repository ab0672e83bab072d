// The layout entry every screen calls from its create or before-show handler
// (ov_RenderLayout), form sizing from the hint directives "modal:",
// "width:", "height:" and "frm-align:", the walk that lays out again the
// frames the main screen shows in its tabs, and small helpers of the same
// family. The layout pass itself (ov_ResizeBlocks) and the screen update are
// routines of the service data module (core/ServiceDataModule.h).
//
// Screen sizes are the session's varI_ScreenWidth and varI_ScreenHeight,
// which the main and log-in screens store when the browser reports them.
#pragma once

namespace ui {
class Component;
class Control;
class Form;
class Session;
}  // namespace ui

namespace toolkit {

// Lays out a form or frame: form sizing, edit decoration, control pass,
// widget pass (unless the layout pass follows), grid refresh.
void ov_RenderLayout(ui::Component* pForm, bool pAdjustFormSize, bool pResizeBlocks,
                     bool pMainMenuExists, bool pUpdateDBGrids, bool pAdjustEdits);

// Sizes and places the session's open forms (the detail form first), with
// pResizeBlocks also running their layout pass. pMainMenu is the docked
// side-menu panel or null.
void ov_AdjustFormsSize(ui::Control* pMainMenu, bool pResizeBlocks);

// Lays out again each frame named in varC_FormsInParent that still exists
// and refreshes the grids of the screen in front.
void ov_UpdateFormsInsideContainers();

// Scrolls the scroll boxes a form or frame owns directly back to the top.
void ov_ScrollTop(ui::Component* pFormFrame);

// The scroll box among a control's parent and the three ancestors above it;
// null when none is one or pObj is null.
ui::Control* ov_GetScrollBoxForMobileKeyboard(ui::Component* pObj);

// Brings a form or control in front of the others (CSS class
// "bringtofront").
void ov_BringToFront(ui::Component* pObject);

// The forms varC_Form_Modal and varC_Form_Detail name, while they are still
// forms of the session; null once freed (or when none is recorded).
ui::Form* recordedModalForm(ui::Session* session = nullptr);
ui::Form* recordedDetailForm(ui::Session* session = nullptr);

}  // namespace toolkit
