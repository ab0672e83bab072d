// Form validation: screens declare input rules in their controls' hints
// ("valid:blank=Nome", "valid:>=1 and <=9", "valid:email notblank",
// `valid:cpfcnpj &edTipoPessoa="F J"`) and call ov_FormValidate before they
// save. A failing control gets the class "ov-invalid" and "invalidate:true"
// in its hint, a passing one loses the class and gets "invalidate:false";
// each failing pass shows one alert.
#pragma once

#include <string>

namespace ui {
class Component;
class Control;
}  // namespace ui

namespace toolkit {

// True when no rule of the form's controls failed. With pClear only the
// class "ov-invalid" is removed from every control that carries a rule.
bool ov_FormValidate(ui::Component* pFormFrame, bool pClear);

// The text a control shows: for a data-bound control on a current record
// (or one being inserted) its field's, which is where the browser writes
// what the user typed; otherwise its Text.
std::string ov_ShownText(ui::Control& pObj);

// Whether a stored row other than the record being edited already holds
// the control's value ("valid:not-exists"): table, field and condition from
// the control's hint or the screen's state edits, the value bound as a
// parameter.
bool ov_RecordExists(ui::Component* pFormFrame, ui::Control* pObj, bool pShowMsg);

}  // namespace toolkit
