// The parts of the control pass (ControlPass.cpp), one file each: tool tips,
// the buttons beside edits, the media children of panels, icon captions of
// labels and buttons, and the classes of panels. Internal to the toolkit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {
class Tmm;
}  // namespace core

namespace ui {
class Component;
class Control;
}  // namespace ui

namespace toolkit::controlpass {

// One component being visited: its form, itself and its normalised hint.
struct Visit {
  ui::Component& form;
  ui::Component& component;
  std::string H;
  std::string_view menuColor;
  core::Tmm* m;  // the session's main module; null outside a session
};

bool isPanel(const ui::Component& c);
bool isEdit(const ui::Component& c);  // TUniEdit, TUniDBEdit
bool isLabel(const ui::Component& c);
bool isButton(const ui::Component& c);

// Key present in the hint (ov_PosHintProperty finds it).
bool present(std::string_view key, std::string_view hint);
// Blank-separated words.
std::vector<std::string> words(std::string_view text);
// At most n characters (UTF-8 code points) of s from byte offset from.
std::string copyChars(std::string_view s, size_t from, size_t n);
// Adds each blank-separated class of classes to the control.
void addClasses(ui::Control& control, std::string_view classes);

// First visit.
void toolTip(Visit& v);
void editButtons(Visit& v);
void panelChildren(Visit& v);
// Second visit.
void labelCaption(Visit& v);
void buttonCaption(Visit& v);
void panelClasses(Visit& v);
void inputIcon(Visit& v);
// Binds the click of a link, dial or mail button from its own hint.
void bindEditButtonClick(ui::Component& button, std::string_view hint);

// The tool-tip classes for a colour word of "c:" ("info-light" gives
// "ov-tip-info-light ov-tip-title-info-light ov-tip-text-info-light").
std::string toolTipClasses(std::string_view colour);

}  // namespace toolkit::controlpass
