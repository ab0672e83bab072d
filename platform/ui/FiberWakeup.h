// Waits of the data layer (a turn at a busy connection pool) made by a
// handler on a worker's fiber park the fiber: its worker goes on with other
// sessions' work, which gives the links back, and the turn hands the fiber to
// the workers again, where it goes on.
#pragma once

#include <memory>

#include "platform/data/Wakeup.h"

namespace ui {

// For data::SetWakeupMaker: a parking wakeup on a worker's fiber; null
// elsewhere, where the thread blocks.
std::unique_ptr<data::Wakeup> MakeFiberWakeup();

}  // namespace ui
