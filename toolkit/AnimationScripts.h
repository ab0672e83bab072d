// Scripts that move, zoom and highlight components in the browser, added to
// the answer of the current event: a form window's move, jQuery's animate,
// GSAP tweens, three named GSAP functions, and callouts (speech-bubble tips
// pointing at a control). Texts and values are JSON-encoded where they stand
// in a script; numbers pass only as numbers.
#pragma once

#include <string>
#include <string_view>

#include "core/Constants.h"

namespace ui {
class Component;
class Control;
class Form;
}  // namespace ui

namespace toolkit {

// Names the scripts use ("back", "inout", "fancyblue", "right-top", "tr-bl").
std::string_view easeName(core::TOVGSAPEase ease);
std::string_view easeTypeName(core::TOVGSAPEaseType type);
std::string calloutThemeText(core::TOVCalloutTheme theme);
std::string calloutArrowText(core::TOVCalloutArrow arrow);
std::string calloutPositionText(core::TOVCalloutRelPos position);

// Installs gsapAnimFormShow, gsapAnimZoom and gsapAnimRotateZoom (each
// taking an element id) in the page, with the form.
void ov_LoadGSAPAnimFunctions(ui::Form* pForm);

// Moves a form's window along y to topto when topfrom differs from it, else
// along x to leftto; leftfrom and bClose are not used.
void ov_MoveAnimationForm(ui::Form* moveobj, int leftfrom, int leftto, int topfrom, int topto,
                          int duration, int opacity, bool bClose);

// Animates one CSS property of an element with jQuery; pFunction, when not
// empty, is a script run when the animation ends. pOpacity, pLeft, pTop,
// pHeight and pWidth are not used.
void ov_jQueryAnimate(ui::Component* pObj, std::string_view pProp, std::string_view pValue,
                      std::string_view pDuration, std::string_view pOpacity, std::string_view pLeft,
                      std::string_view pTop, std::string_view pHeight, std::string_view pWidth,
                      std::string_view pFunction);

// A script that slides a side panel form sideways by its width, in (from
// beyond its edge to its place) or out, over 200 ms, then runs done (a
// script; may be empty).
std::string ov_SlideFormScript(const ui::Form& form, bool in, std::string_view done);

// Slides a side panel form out, then the main screen's router closes it (the
// browser event "_CloseForm" to the main screen's HTML frame); without a main
// screen the form closes at once.
void ov_SlideOutAndClose(ui::Form& form);

// One GSAP tween of one property.
void ov_Anim(ui::Component* pObj, std::string_view pProp, std::string_view pValue,
             std::string_view pDuration, core::TOVGSAPEase pEase, std::string_view pEaseValue,
             core::TOVGSAPEaseType pEaseType, std::string_view pRotate, std::string_view pScale);

// A callout beside a control. pRelativeOffsets is "x,y"; durations and the
// delay are milliseconds, the width pixels.
void ov_CallOut(std::string_view pText, ui::Control* pTargetObj, core::TOVCalloutTheme pTheme,
                core::TOVCalloutArrow pArrowLocation, std::string_view pRelativeOffsets,
                core::TOVCalloutRelPos pRelativePos, int pFadeInDuration, int pFadeOutDuration,
                int pDismissDelay, int pWidth);

}  // namespace toolkit
