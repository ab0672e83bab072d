// Screens designed with Portuguese texts are translated into the session
// language from plain INI files, one per screen and language:
// translate/<code>/<screen>.ini in the files folder, where <screen> is the
// screen's component name in lower case, cut before its first "__". Sections
// "caption", "emptytext", "text", "screenmask.message", "items",
// "grid-col-caption", "grid-header" and "lkpfilter-empty" hold keys
// "<FormClass>.<component>" (items add ".[<i>]", grid columns ".<column>").
//
// Only components whose hint carries a translation directive change:
// "translate:" (with "translate:except-caption", "-emptytext", "-text",
// "-screenmask.message" and "-items" to keep one property), a grid column's
// "title:translate(<column>)", a grid's "grid-header:translate(<title>)" and
// "<translate>" in a "lkpfilter-empty:" value.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ui {
class Component;
}

namespace toolkit {

// The sections of a translation file, in the order the editor lists them.
inline constexpr std::array<std::string_view, 8> kTranslationSections = {
    "caption", "screenmask.message", "emptytext",   "text",
    "items",   "grid-col-caption",   "grid-header", "lkpfilter-empty"};

// The translation file name of a screen: its name in lower case, cut before
// the first "__", without the extension.
std::string translationFileName(std::string_view componentName);

// The translate/ folder of the running server's files folder ("" without one).
std::string translationFolder();

// Translates the components pForm owns into language pLang (pObj and pProp
// are not used). Makes the folder of every language code that is missing;
// reads the file only when pLang is one of the language codes and its file
// exists. Throws when the session's default folders are missing; a failure
// on one component is shown and the walk goes on.
void ov_Translate(ui::Component* pForm, ui::Component* pObj, const std::string& pProp,
                  const std::string& pLang);

// Lets core's dialogs translate themselves through ov_Translate when they are
// ready; called once at start.
void installFormTranslation();

}  // namespace toolkit
