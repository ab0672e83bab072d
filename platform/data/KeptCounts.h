// Row counts of whole lists kept for the process, so that a hundred people
// opening the same list of a million rows do not count it a hundred times.
// A count is given again only while its tables carry the write stamp they
// had when it was counted (TableWrites.h) and it is not older than the age
// its caller allows: a database other programs may write is only known to
// this process's own writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace data {

// The count kept under key, when it was counted at the same stamp and no
// longer ago than maxAge.
std::optional<std::int64_t> FindKeptCount(const std::string& key, std::uint64_t stamp,
                                          std::chrono::steady_clock::duration maxAge);

// Keeps a count taken at stamp (the stamp read before counting, so that a
// write during the count makes it old at once).
void StoreKeptCount(const std::string& key, std::uint64_t stamp, std::int64_t count);

}  // namespace data
