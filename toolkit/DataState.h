// Controls that follow the state of their data, stated in their hints:
// "state-enable:i-true e-false b-true", "state-color:i-clinfobk e-clskyblue",
// "state-font-color:", "state-caption:i-Data Cadastro e-Data Edição b-Data",
// "state-cls:", "state-visible:empty-true ds:dsSearchMaster", and the field
// directives "field-cls:situacao value-S:cls-a value-N:cls-b", "field-cls-ico:"
// and "field-ico:". Sub-keys: "i-" insert, "e-" edit, "b-" browse, "bof-" and
// "eof-" the first and last record while browsing, "empty-" a data set
// without records (or closed). "ds:" names the data source (default
// "dsMaster", case ignored).
//
// And data-bound combo boxes whose items stand for other stored values:
// "cbbx:{M,F}" stores M for the first item and F for the second.
#pragma once

namespace ui {
class Component;
class DataSourceComponent;
}  // namespace ui

namespace toolkit {

// Applies the data-state directives of every control of pForm that names
// pDS; called when pDS changes state or data. A null pDS does nothing.
void ov_DSReactiveCheck(ui::Component* pForm, ui::DataSourceComponent* pDS);

// For every data-bound combo box of pForm with a "cbbx:{...}" list: with pIn
// the field's value picks the combo box's item, without it the chosen item
// writes its value into the field. A list that does not close within 200
// characters leaves the combo box alone.
void ov_UpdateDBComboBox(ui::Component* pForm, bool pIn);

}  // namespace toolkit
