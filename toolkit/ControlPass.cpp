// The control pass over a form's components.
#include "toolkit/LayoutPasses.h"

namespace toolkit {

void ov_RenderControlsExecute(ui::Component*, std::string_view, ui::Component*) {}

}  // namespace toolkit
