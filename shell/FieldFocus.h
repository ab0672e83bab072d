// How an edit looks while it has the focus and after it lost it, by its hint
// directives: the icon classes ("inputico:"), the required mark
// ("valid-required:", the component "ov__Required" + the field's name) and
// the floating label ("form-label:", "ov__FormLabel" + the field's name),
// both found among the screen's components.
#pragma once

namespace ui {
class Component;
class Control;
}  // namespace ui

namespace shell {

// The field's text; "" for a control without one.
bool fieldIsEmpty(const ui::Control& field);

// Focus: focused icon classes, required mark hidden, label raised. Blur: the
// plain icon classes, the mark shown only for an empty field, the label back
// down only for an empty field. rtl picks the right-to-left classes.
void ov_FieldFocusLook(ui::Component& screen, ui::Control& field, bool focus, bool rtl);

}  // namespace shell
