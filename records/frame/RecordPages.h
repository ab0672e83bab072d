// The two pages of a record form's page control (pgBaseCadControl): the
// list with its grid and the record. The record screen and the detail form
// name them apart but show them alike.
#pragma once

#include <string>
#include <string_view>

namespace ui {
class Component;
class DBGrid;
}  // namespace ui

namespace records {

// Shows the list page of that name.
void ov_ShowListPage(ui::Component& form, const char* page);
// Shows the record page of that name, on the first page of the form's
// pgComplementData when it has one whose tab shows.
void ov_ShowRecordPage(ui::Component& form, const char* page);

// The list grid's directive list (its hint) for a form over `table`: a grid
// without one gets the default (with the page bar when the theme asks for
// it); the grid hides while the list is empty; "showpk" when the template
// shows the key; the table named for the grid settings.
std::string ov_ListGridHint(const ui::DBGrid& grid, std::string_view table, bool showPk);

// A grid's saved settings asked to be forgotten: when the session's control
// folder holds "delete_" + prefix + table + ".cfg", it and the settings file
// prefix + table + ".cfg" are removed.
void ov_RemoveGridSettingsMarker(std::string_view prefix, std::string_view table);

}  // namespace records
