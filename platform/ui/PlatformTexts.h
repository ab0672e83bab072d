// The platform's own texts that an application may replace: the hints of the
// data navigator's buttons, its delete confirmation and the captions of the
// message dialogs. The application replaces them once at start, before any
// session exists; sessions read them afterwards.
#pragma once

#include <string>
#include <string_view>

namespace ui {

enum class PlatformText {
  NavFirstRecord,
  NavPriorRecord,
  NavNextRecord,
  NavLastRecord,
  NavInsertRecord,
  NavDeleteRecord,
  NavEditRecord,
  NavPostEdit,
  NavCancelEdit,
  NavRefreshData,
  NavApplyUpdates,
  NavCancelUpdates,
  NavDeleteRecordQuestion,
  DialogWarning,
  DialogInformation,
  DialogConfirm,
  DialogError,
  Count
};

std::string platformText(PlatformText id);
// The text as the platform ships it (English).
std::string_view defaultPlatformText(PlatformText id);
void replacePlatformText(PlatformText id, std::string text);

}  // namespace ui
