// Reading the action buttons of a grid query; see GridActionButtons.h.
#include "shell/GridActionButtons.h"

#include <algorithm>

#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"

namespace shell {

namespace {

bool nameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The name written after key at or after from, up to the end of the
// parameter; "" when the parameter is not a plain name.
std::string nameAfter(std::string_view text, std::string_view key, size_t from, size_t until) {
  const size_t at = text.find(key, from);
  if (at == std::string_view::npos || at >= until) return {};
  size_t end = at + key.size();
  while (end < text.size() && nameChar(text[end])) ++end;
  if (end == at + key.size() || end >= text.size() || text[end] != '\'') return {};
  return std::string(text.substr(at + key.size(), end - at - key.size()));
}

}  // namespace

std::vector<std::string> ov_GridActionTargets(std::string_view sql, std::string_view gridName) {
  constexpr std::string_view kEvent = "_actionCol";
  std::vector<std::string> targets;
  for (size_t at = sql.find(kEvent); at != std::string_view::npos;
       at = sql.find(kEvent, at + kEvent.size())) {
    // One button's parameters end with its call's "]".
    const size_t end = std::min(sql.find(']', at), sql.size());
    const std::string target = nameAfter(sql, "btn=", at, end);
    if (target.empty() || nameAfter(sql, "grid=", at, end) != gridName) continue;
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
      targets.push_back(target);
  }
  return targets;
}

bool ov_GridHasActionButton(const ui::DBGrid& grid, std::string_view pTarget) {
  auto* query = dynamic_cast<const data::Query*>(grid.DataSet());
  if (!query || pTarget.empty()) return false;
  const auto targets = ov_GridActionTargets(query->SQL(), grid.Name);
  return std::find(targets.begin(), targets.end(), pTarget) != targets.end();
}

}  // namespace shell
