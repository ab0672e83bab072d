/*
 * Reads the pool size and wait from [DataBase]. A value out of range keeps PoolLimits' own
 * default, while a missing wait reads as 10.
 */
#include "core/PoolSettings.h"

namespace core {

data::PoolLimits poolLimits(const base::IniFile& config) {
  data::PoolLimits limits;
  const long long size = config.readInteger("DataBase", "pool_size", limits.size);
  if (size >= 1 && size <= 1000) limits.size = static_cast<int>(size);
  const long long wait = config.readInteger("DataBase", "pool_wait_seconds", 10);
  if (wait >= 0 && wait <= 600) limits.wait = std::chrono::seconds(wait);
  return limits;
}

}  // namespace core
