// The refusal of an update or delete whose row another session changed or
// deleted since it was read (Query::ApplyUpdates): its row error begins with
// this text, so that a caller can tell it from a database error.
#pragma once

#include <string_view>

namespace data {

inline constexpr std::string_view kRowChangedMessage =
    "the row was changed or deleted by someone else since it was read";

inline bool IsRowChangedError(std::string_view message) {
  return message.starts_with(kRowChangedMessage);
}

}  // namespace data
