// Animation scripts: a form window's move, jQuery's animate, GSAP tweens and
// the named GSAP functions of the page.
#include "toolkit/AnimationScripts.h"

#include <array>
#include <cmath>
#include <optional>

#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"
#include "toolkit/MainScreen.h"

namespace toolkit {

namespace {

ui::Session* sessionOf(const ui::Component* c) {
  // A null component, or one without a session, falls back to ui::Session::current(). If that is
  // null too, callers add no script.
  return c && c->session() ? c->session() : ui::Session::current();
}

// The browser element of a control or form, as a script expression.
std::string elementOf(const ui::Control& c) {
  // The id is the control's script name plus "_id", JSON-quoted so that any character in it stays
  // inside the string.
  return "document.getElementById(" + base::jsonString(c.JSName() + "_id") + ")";
}

// A number as the script writes it; nullopt for anything else.
std::optional<std::string> numberText(std::string_view text) {
  // The text passes only if strtod consumes all of it, it is at most 32 characters and the value
  // is finite. So "1e3" passes, while "50%", "inf" and "+=100" do not. A leading '+' is dropped
  // from the output.
  const std::string t = base::trim(text);
  if (t.empty() || t.size() > 32) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(value)) return std::nullopt;
  return t.front() == '+' ? t.substr(1) : t;
}

// A value as a number when it is one, else as a JSON text ("+=100", "50%").
std::string valueText(std::string_view text) {
  if (auto n = numberText(text)) return *n;
  return base::jsonString(text);
}

int intOrZero(std::string_view text) {
  auto value = base::parseInt(base::trim(text));
  // Zero stands for absent: unparsable text and values outside 1..99999 give 0, which ov_Anim then
  // leaves out.
  return value && *value > 0 && *value < 100000 ? static_cast<int>(*value) : 0;
}

}  // namespace

std::string_view easeName(core::TOVGSAPEase ease) {
  static constexpr std::array<std::string_view, 14> names = {
      "",       "power1", "power2", "power3", "power4", "back", "elastic",
      "bounce", "rough",  "slow",   "steps",  "circ",   "expo", "sine"};
  // at() throws std::out_of_range for an enum value past the table rather than reading beyond it.
  return names.at(static_cast<size_t>(ease));
}

std::string_view easeTypeName(core::TOVGSAPEaseType type) {
  static constexpr std::array<std::string_view, 3> names = {"in", "out", "inout"};
  return names.at(static_cast<size_t>(type));
}

void ov_LoadGSAPAnimFunctions(ui::Form* pForm) {
  ui::Session* s = sessionOf(pForm);
  if (!s) return;
  // Each call adds all three definitions again. Each function looks its element up with jQuery by
  // the id it is given.
  s->addScript(
      "window.gsapAnimFormShow=function(frm){var el=$('#'+frm);"
      "gsap.set(el,{scale:0.5,rotationX:70,autoAlpha:0,y:-500,z:-500,transformPerspective:600,"
      "display:'block'});"
      "gsap.to(el,{duration:0.95,autoAlpha:1,scale:1,ease:'back.out(1.5)',delay:0.1});"
      "gsap.to(el,{duration:1.1,rotationX:0,y:0,z:0,ease:'back.out(1)',delay:0.15,"
      "clearProps:'transform'});};"
      "window.gsapAnimZoom=function(frm){var el=$('#'+frm);"
      "gsap.to(el,{duration:0.7,scale:0.1,rotation:0.1,autoAlpha:0,delay:2});"
      "gsap.to(el,{duration:1,scale:1,ease:'none',autoRound:false,delay:3});"
      "gsap.to(el,{duration:0.7,autoAlpha:1,rotationX:0,transformOrigin:'50% 50% -35px',"
      "delay:3});};"
      "window.gsapAnimRotateZoom=function(frm){var el=$('#'+frm);"
      "gsap.set(el,{scale:0.1,rotation:0.1,autoAlpha:0});"
      "gsap.to(el,{duration:0.4,autoAlpha:1,delay:0.5});"
      "gsap.to(el,{duration:0.4,scale:1,ease:'none',autoRound:false,delay:0.5});"
      "gsap.to(el,{duration:0.4,rotation:360.2,delay:0.5});};");
}

void ov_MoveAnimationForm(ui::Form* moveobj, int, int leftto, int topfrom, int topto, int duration,
                          int opacity, bool) {
  ui::Session* s = sessionOf(moveobj);
  if (!moveobj || !s) return;
  // Only one axis moves: a change of top wins, otherwise x goes to leftto.
  const std::string axis =
      topfrom != topto ? "y:" + std::to_string(topto) : "x:" + std::to_string(leftto);
  s->addScript("window[" + base::jsonString(moveobj->JSName()) +
               "].animate({duration:" + std::to_string(duration) + ",to:{" + axis +
               ",opacity:" + std::to_string(opacity) + "}});");
}

void ov_jQueryAnimate(ui::Component* pObj, std::string_view pProp, std::string_view pValue,
                      std::string_view pDuration, std::string_view, std::string_view,
                      std::string_view, std::string_view, std::string_view,
                      std::string_view pFunction) {
  auto* control = dynamic_cast<ui::Control*>(pObj);
  ui::Session* s = sessionOf(pObj);
  if (!control || !s) return;
  // The place the animation ends on stays the control's (a later layout of
  // the form would put it back otherwise); the program's completion is a
  // script, not a value.
  const std::string prop = base::jsonString(pProp);
  // Property and value are both written as JSON strings here, while the duration goes through
  // valueText. pFunction is inserted into the completion callback as script text.
  const std::string value = base::jsonString(pValue);
  s->addScript("$(" + base::jsonString("#" + control->JSName() + "_id") + ").animate({" + prop +
               ": " + value + "}, " + valueText(pDuration) + ", function() { ov.keepPlace(window[" +
               base::jsonString(control->JSName()) + "], " + prop + ", " + value + "); " +
               std::string(pFunction) + "});");
}

void ov_Anim(ui::Component* pObj, std::string_view pProp, std::string_view pValue,
             std::string_view pDuration, core::TOVGSAPEase pEase, std::string_view pEaseValue,
             core::TOVGSAPEaseType pEaseType, std::string_view pRotate, std::string_view pScale) {
  auto* control = dynamic_cast<ui::Control*>(pObj);
  ui::Session* s = sessionOf(pObj);
  if (!control || !s) return;
  std::string ease;
  // The ease reads "name.type(config)", such as "back.out(1.5)". A config that is not a number is
  // left empty, giving "back.out()".
  if (pEase != core::TOVGSAPEase::gsEaseNone) {
    const std::string config = numberText(pEaseValue).value_or("");
    ease = "ease: " +
           base::jsonString(std::string(easeName(pEase)) + "." +
                            std::string(easeTypeName(pEaseType)) + "(" + config + ")") +
           ", ";
  }
  std::string extra;
  // Rotate and scale are added only when they are positive.
  if (const int rotate = intOrZero(pRotate); rotate > 0)
    extra += ", rotate: " + std::to_string(rotate);
  if (const int scale = intOrZero(pScale); scale > 0) extra += ", scale: " + std::to_string(scale);
  // A place or size the animation ends on stays the control's: a later
  // layout of the form would put it back otherwise.
  if (pProp == "left" || pProp == "top" || pProp == "width" || pProp == "height")
    extra += ", onComplete: function() { ov.keepPlace(window[" +
             base::jsonString(control->JSName()) + "], " + base::jsonString(pProp) + ", " +
             base::jsonString(pValue) + "); }";
  // A duration that is not a number is written as 0.
  s->addScript("gsap.to(" + elementOf(*control) +
               ", {  duration: " + numberText(pDuration).value_or("0") + ", " + ease + "  " +
               base::jsonString(pProp) + ":" + valueText(pValue) + extra + "});");
}

std::string ov_SlideFormScript(const ui::Form& form, bool in, std::string_view done) {
  constexpr int kSlideMilliseconds = 200;
  const std::string id = base::jsonString(core::tdm_ov::ov_GetJSID(&form));
  // away shifts the form by its own width in pixels. Sliding in goes from away to home and sliding
  // out the reverse, and fill 'forwards' holds the end position.
  const std::string away = base::jsonString("translateX(" + std::to_string(form.Width) + "px)");
  const std::string home = base::jsonString("translateX(0)");
  // done runs at once when the element is missing or the browser lacks Element.animate, so the
  // follow-up script never waits on an animation that cannot run.
  return "(function(){var el=document.getElementById(" + id + ");var done=function(){" +
         std::string(done) + "};if(!el||!el.animate){done();return;}var a=el.animate([{transform:" +
         (in ? away : home) + "},{transform:" + (in ? home : away) +
         "}],{duration:" + std::to_string(kSlideMilliseconds) +
         ",easing:'ease-out',fill:'forwards'});a.onfinish=done;})();";
}

void ov_SlideOutAndClose(ui::Form& form) {
  ui::Session* s = form.session();
  const std::string frame = core::mainScreenHtmlFrameJSName(s);
  if (frame.empty() || !s) {
    form.Close();  // no main screen to ask
    return;
  }
  // The router closes only a form that asked for it.
  core::ov_AskRouterToHandle(form, s);
  // The close request is the slide's done script, so the browser asks the main screen's frame to
  // close the form only after it has slid out.
  const std::string close = "ajaxRequest(" + frame + ", \"_CloseForm\", [" +
                            base::jsonString("form=" + form.Name) + "]);";
  s->addScript(ov_SlideFormScript(form, false, close));
}

}  // namespace toolkit
