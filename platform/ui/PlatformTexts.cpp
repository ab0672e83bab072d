/*
 * Keeps one process-wide table of replaceable texts, filled from the English defaults on first
 * use. platformText returns a copy under the table's mutex, and replacePlatformText swaps one
 * entry under the same mutex. defaultPlatformText reads the constant array. Each lookup goes
 * through at(), so an id of Count or beyond throws std::out_of_range.
 */
#include "platform/ui/PlatformTexts.h"

#include <array>
#include <mutex>

namespace ui {
namespace {

constexpr std::array<std::string_view, static_cast<size_t>(PlatformText::Count)> kDefaults = {
    "First record",  "Prior record",   "Next record",    "Last record", "Insert record",
    "Delete record", "Edit record",    "Post edit",      "Cancel edit", "Refresh data",
    "Apply updates", "Cancel updates", "Delete record?", "Warning",     "Information",
    "Confirm",       "Error",
};

struct Table {
  std::mutex mutex;
  std::array<std::string, static_cast<size_t>(PlatformText::Count)> texts;
  Table() {
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = std::string(kDefaults[i]);
  }
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

std::string_view defaultPlatformText(PlatformText id) { return kDefaults.at(static_cast<size_t>(id)); }

std::string platformText(PlatformText id) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  return t.texts.at(static_cast<size_t>(id));
}

void replacePlatformText(PlatformText id, std::string text) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.texts.at(static_cast<size_t>(id)) = std::move(text);
}

}  // namespace ui
