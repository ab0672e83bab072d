// The block grid pass over a form's "ovBlock" panels.
#include "toolkit/LayoutPasses.h"

namespace toolkit {

void ov_ResizeBlocksExecute(ui::Component*, int, int, int, int, int, int, int, int, bool, bool,
                            bool, bool) {}

}  // namespace toolkit
