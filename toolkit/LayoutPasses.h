// The passes the layout entry (ov_RenderLayout) and the layout pass
// (ov_ResizeBlocks) run over a form or frame, in this order: edit
// decoration, control pass, widget pass, block grid, grid refresh. Each pass
// lives in a file of its own and is reached only through these entry points,
// so a pass can be built without touching the layout entry. A pass that is
// not built yet leaves the form as it is.
//
// pForm is the form or frame whose own components the pass visits; with
// pOnlyThisObj only that control is visited. Colour arguments are colour
// texts ("$00BBGGRR" or names such as "clWhite").
#pragma once

#include <string_view>

namespace ui {
class Component;
}  // namespace ui

namespace toolkit {

// Control pass: tool tips, edit buttons, media children, captions with
// icons, panel rounding and borders, CSS classes (ControlPass.cpp).
void ov_RenderControlsExecute(ui::Component* pForm, std::string_view pMENU_COLOR,
                              ui::Component* pOnlyThisObj);

// Edit decoration: theme and read-only colours, focus colours, required
// marks, floating labels and edit masks (EditDecoration.cpp).
void ov_AdjustEditColorsExecute(ui::Component* pForm, std::string_view pAPP_FONT,
                                std::string_view pEDLKP_COLOR, std::string_view pEDLKP_FONT_COLOR,
                                std::string_view pEDIT_COLOR, std::string_view pEDIT_FONT_COLOR,
                                std::string_view pEDIT_COLOR_READONLY,
                                std::string_view pEDIT_FONT_COLOR_READONLY,
                                std::string_view pEDIT_FOCUS_COLOR);

// Widget pass: check boxes, switches, radio options, tab bars, HTML frames
// and card panels drawn from label and panel hints (WidgetPass.cpp).
void ov_BootStrapRenderExecute(ui::Component* pForm, bool pUpdateDBFields, int pTabIni, int pTabEnd,
                               bool pMobileScreen, bool pLandScape, ui::Component* pOnlyThisObj);

// Block grid: column counts, heights and places of the "ovBlock" panels of a
// form or frame for the available width (BlockGrid.cpp).
void ov_ResizeBlocksExecute(ui::Component* pFrame, int iMenu, int iOffSet, int iOffSet_Border,
                            int iNumBlocks, int iAreaAvailableH, int iAreaAvailableV,
                            int iResponsivenessLimitH, int iResponsivenessLimitV,
                            bool bMobileScreen, bool bMobileScreenPortrait,
                            bool bMobileScreenLandScape, bool bDesktop);

// Grid refresh: re-fits the data grids a form or frame owns whose hint asks
// for it ("grid-resize", "grid-fm-rs!"); anything else is left alone
// (GridRefresh.cpp).
void ov_DBGridUpdateAll(ui::Component* pObj, bool pRefresh, bool pRefreshPaginator,
                        bool pCheckForceFit);

}  // namespace toolkit
