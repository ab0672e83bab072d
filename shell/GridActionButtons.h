// The action buttons a record screen's grid query puts into every row: each
// button's markup posts "_actionCol" with the component it stands for
// ("btn=btnDeleteReg") and its grid ("grid=dbgSearchCRUD"). The router acts
// only for a component some button of that grid names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {
class DBGrid;
}  // namespace ui

namespace shell {

// The components the action buttons in sql name for the grid gridName, in
// order of appearance, each once.
std::vector<std::string> ov_GridActionTargets(std::string_view sql, std::string_view gridName);

// Whether the grid's data set query carries an action button for pTarget.
bool ov_GridHasActionButton(const ui::DBGrid& grid, std::string_view pTarget);

}  // namespace shell
