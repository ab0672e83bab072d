// The size of the database link pools and how long a session waits for a
// link, from the configuration file's [DataBase] section.
#pragma once

#include "platform/base/IniFile.h"
#include "platform/data/ConnectionPool.h"

namespace core {

// pool_size (20) links per database at most; pool_wait_seconds (10) before a
// session is told that none came free. Values outside 1-1000 and 0-600 read
// as the defaults.
data::PoolLimits poolLimits(const base::IniFile& config);

}  // namespace core
