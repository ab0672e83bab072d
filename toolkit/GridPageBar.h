// The grid page bar: a paged data grid whose hint asks for "grid-paginator"
// (or every paged grid while the theme's page-bar setting is "ON") gets a
// bar of the program's own under it, in place of the platform's paging
// toolbar: refresh, first, prior, a page-number edit, the page count, next
// and last. The paging itself is done by the grid services of the service
// data module (core/ServiceDataModule.h), whose handlers the bar binds.
//
// Hint: "grid-paginator", "grid-paginator:center" (buttons centred) or
// "grid-paginator:center(500)" (centred within at least 500 pixels).
#pragma once

#include <string_view>

namespace ui {
class Component;
}  // namespace ui

namespace toolkit {

// Builds the bar for pControl, a component of pFormFrame with the
// normalised hint pHint; pOVPaginator is the theme setting. The bar's
// controls are found again by name, so a second run adds none.
void ov_RenderPaginator(ui::Component* pFormFrame, ui::Component* pControl, std::string_view pHint,
                        std::string_view pOVPaginator);

}  // namespace toolkit
