// The edit decoration pass over a form's edits.
#include "toolkit/LayoutPasses.h"

namespace toolkit {

void ov_AdjustEditColorsExecute(ui::Component*, std::string_view, std::string_view,
                                std::string_view, std::string_view, std::string_view,
                                std::string_view, std::string_view, std::string_view) {}

}  // namespace toolkit
