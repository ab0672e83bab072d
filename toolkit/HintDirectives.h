// The hint directive language: what the form definitions write into each
// component's Hint ("[[cls:card-light | round:t | hint:Save t:save w:200]]")
// and the layout passes read every time a screen is laid out, and the few
// component and browser helpers every pass uses (find a control by name,
// list components by name, add or remove a CSS class in the browser).
//
// A directive hint is "[[" directives separated by "|" "]]". A directive is a
// key ending in ":" followed by its value (blank-separated words, up to the
// next "|"), or a flag without colon. Words inside a value may carry sub-keys
// of their own ("t:search", "mobile-v-150"), read with the same get routine.
// Keys are case-sensitive. The routines are plain functions of text, and
// their quirks are load-bearing: hints written for them rely on each rule
// below, so keep them as they are.
//
// Positions are 1-based and count characters (UTF-8 code points), as the
// text routines of core do.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Component;
class Session;
}  // namespace ui

namespace toolkit {

// The inner text of a hint that starts with "[[", with line breaks and the
// blanks around brackets and bars removed, cut to 2000 characters after the
// brackets; any other text (a leading blank included) comes back unchanged.
std::string ov_NormalizeHintProperty(std::string_view pContent);

// Where key pProp starts in pContent (1-based), counted only at the start of
// the text or after "[[", "|", ";" or a blank, tested in that order (the first
// rule that finds the key decides); 0 when it stands only inside another word
// ("t:" in "hint:") or not at all.
int ov_PosHintProperty(std::string_view pProp, std::string_view pContent);

// The value of key pProp in hint pProps: the text after the key up to the
// next "|" (at most 200 characters from the key), with every occurrence of
// the key removed. With bParam (and not bFullLength) the value is cut before
// its first sub-key ("show / hide t:search w:200" gives "show / hide"). An
// absent key or an empty value gives "", except that a present but empty
// "saveto:" gives "_default".
std::string ov_GetHintProperty(std::string_view pProp, std::string_view pProps, bool bParam = false,
                               bool bFullLength = false);

// The hint rewritten with key pProp set to pContent: appended when absent;
// when present, its directive (up to the next bar) is replaced by key +
// pContent, or with pAdd kept and followed by pContent. Always "[[...]]",
// always normalised.
std::string ov_SetHintProperty(std::string_view pContent, std::string_view pProp,
                               std::string_view pProps, bool pAdd);

// The hint with the directive segment pContent ("|cls:ov-cursor-pointer|")
// added before the closing brackets; adding it again changes nothing. With
// pUpdate the segment replaces the key's current directive instead (literal
// replacement of "|" + key + value as the hint spells it).
std::string ov_AddHintProperty(std::string_view pContent, std::string_view pProps, bool pUpdate);

// Adds (removes) the blank-separated CSS classes pCls to (from) a form or
// control, on the server and, through a script in the answer to the current
// event, in the browser. Anything else, a null object or an empty pCls does
// nothing.
void ov_AddCssClass(ui::Component* pObj, std::string_view pCls);
void ov_RemoveCssClass(ui::Component* pObj, std::string_view pCls);

// The component named pName (case ignored) among those pForm owns directly,
// else among the session's own forms and modules; null when none. Without
// pForm the main screen stands in for it when the session has one; without
// either, only the session's forms and modules are searched.
ui::Component* ov_FindControl(std::string_view pName, ui::Component* pForm = nullptr);

// The names of the components a form or frame owns directly, in ownership
// order, whose lower-cased name contains the lower-cased pCriteria. Any other
// object, or an empty criterion, gives an empty list.
std::vector<std::string> ov_FindAllComponents(ui::Component* pForm, std::string_view pCriteria);

// ---- small text helpers the passes share ----

// Plain, case-sensitive containment; an empty part is never contained.
bool textContains(std::string_view text, std::string_view part);
// The first blank-separated word of a text, blanks around it dropped.
std::string firstWordOf(std::string_view text);

// ---- the main screen ----

// The session's main screen, or null. By default that is the form the session
// owns under the name "MainForm" (case ignored): the application shell names
// its main screen so. The shell may install its own lookup instead; a null
// lookup restores the default.
using MainScreenLookup = std::function<ui::Component*(ui::Session& session)>;
void ov_SetMainScreenLookup(MainScreenLookup lookup);
ui::Component* ov_MainScreen(ui::Session* session);

}  // namespace toolkit
