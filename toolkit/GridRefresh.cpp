// The refresh of the data grids a form or frame owns.
#include "toolkit/LayoutPasses.h"

namespace toolkit {

void ov_DBGridUpdateAll(ui::Component*, bool, bool, bool) {}

}  // namespace toolkit
