// The widget pass over a form's labels, HTML frames and panels.
#include "toolkit/LayoutPasses.h"

namespace toolkit {

void ov_BootStrapRenderExecute(ui::Component*, bool, int, int, bool, bool, ui::Component*) {}

}  // namespace toolkit
