// The business record screens: one record screen per table of the
// application (cities, holidays, the basic tables, companies, employees,
// clients with their vehicles and revisions, suppliers, products, receipts,
// cash movements, purchases and the two example tables), each its form
// definition beside its handlers in this folder. The form launcher finds them
// by class name; they register at start.
//
// The helpers below are the steps every screen's create handler shares: the
// CRUD SQL template, the fixed filter and order, the grid's column
// directives and the search-field lists.
#pragma once

#include <string>
#include <string_view>

#include "records/frame/BaseRecordFrame.h"

namespace records {

// The class of a business screen, derived from the base record frame, with
// its form definition and create handler; a screen adds its other handlers
// before build().
template <class T>
ui::ClassBuilder<T> ov_ScreenClass(const char* name, const char* definition) {
  ui::ClassBuilder<T> builder(name, &TfrmBaseCRUD::staticClassInfo());
  builder.definition(definition).handler("UniFrameCreate", &T::UniFrameCreate);
  return builder;
}

// Before the base create: the screen's template (record query, "[grid]",
// grid query), its fixed filter and grid order (empty: none, newest key
// first) and, when given, the grid's column directive list.
void ov_PrepareScreen(TfrmBaseCRUD& screen, std::string_view sqlTemplate,
                      std::string_view where = {}, std::string_view order = {},
                      std::string_view gridHint = {});

// The key column of the screen prefixed with "tab.", as its search fields
// name it; with an alias, followed by ` as "<alias>"`. Valid after the base
// create has written ed_PK.
std::string ov_KeySearchField(const TfrmBaseCRUD& screen, std::string_view alias = {});

// Appends a caption and its column expression to a search list
// (cbxSearchCRUDField1, which the second filter shares, or
// cbxSearchCRUDFieldDate); with neither it resets the list to one empty entry.
void ov_AddSearchField(TfrmBaseCRUD& screen, const char* list, const std::string& caption,
                       const std::string& field);

// The create handler of a screen whose grid lists the key and `gridColumns`
// of its table and whose search offers the key and one other column.
void ov_CreateKeyAndTextScreen(TfrmBaseCRUD& screen, ui::Component* sender,
                               std::string_view gridColumns, const std::string& caption,
                               const std::string& column);

// The key of the grid's current row as a number: 0 for an empty grid or a
// key that is not a number.
long long ov_GridKeyAsInteger(const TfrmBaseCRUD& screen);

// Registers every business screen's class and definition; once, after the
// record frames.
void registerBusinessScreens();

}  // namespace records
