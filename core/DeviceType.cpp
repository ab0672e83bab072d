/*
 * Turns a browser's User-Agent text, or the browser runtime's device report, into a set of
 * platform kinds, and reads the browser's name, major version and operating system from the
 * User-Agent text. Both platform functions end with addAppleDevices, so the iPhone, iPad and iPod
 * kinds come from the text itself on either road. platformsText writes a set as words in a fixed
 * order. Every test is a substring search; none parses the text's structure.
 */
#include "core/DeviceType.h"

#include <cctype>

#include "platform/base/Text.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

// An empty needle never matches, although find would report it at position 0.
bool contains(std::string_view text, std::string_view needle) {
  return !needle.empty() && text.find(needle) != std::string_view::npos;
}

// Case ignored, as the runtime's /.../i tests do.
bool containsNoCase(std::string_view text, std::string_view needle) {
  return contains(base::asciiLower(text), base::asciiLower(needle));
}

// Case counts here, unlike the tablet and phone tests. Each name found adds its own kind, so one
// text can give more than one.
void addAppleDevices(std::string_view ua, TUniPlatforms& kinds) {
  if (contains(ua, "iPhone")) kinds.include(TUniPlatform::upiPhone);
  if (contains(ua, "iPad")) kinds.include(TUniPlatform::upiPad);
  if (contains(ua, "iPod")) kinds.include(TUniPlatform::upiPod);
}

// The digits that follow marker in ua ("Chrome/120.0" gives "120").
std::string majorVersionAfter(std::string_view ua, std::string_view marker) {
  // Only the first occurrence of marker is looked at. "0" comes back when marker is missing or no
  // digit follows it, e.g. "MSIE " followed by a letter.
  size_t at = ua.find(marker);
  if (at == std::string_view::npos) return "0";
  std::string digits;
  for (size_t i = at + marker.size();
       i < ua.size() && std::isdigit(static_cast<unsigned char>(ua[i])); ++i)
    digits.push_back(ua[i]);
  return digits.empty() ? "0" : digits;
}

}  // namespace

TUniPlatforms platformsFromUserAgent(std::string_view ua) {
  const bool android = containsNoCase(ua, "Android");
  const bool ios = contains(ua, "iPhone") || contains(ua, "iPad") || contains(ua, "iPod");
  // A tablet is an iPad, anything saying Tablet, an Android text without Mobile, or an Apple text
  // naming neither iPhone nor iPod. E.g. "Linux; Android 13; SM-X200" without Mobile gives tablet,
  // not phone.
  const bool tablet = containsNoCase(ua, "iPad") || containsNoCase(ua, "Tablet") ||
                      (android && !containsNoCase(ua, "Mobile")) ||
                      (ios && !contains(ua, "iPhone") && !contains(ua, "iPod"));
  // Tablet wins over phone, so a text never gets both. "Mobi" also matches "Mobile".
  const bool phone = !tablet && (android || containsNoCase(ua, "Mobi") ||
                                 containsNoCase(ua, "iPhone") || containsNoCase(ua, "iPod"));
  TUniPlatforms kinds;
  if (phone) kinds.include(TUniPlatform::upPhone);
  if (tablet) kinds.include(TUniPlatform::upTablet);
  // Desktop is whatever is neither phone nor tablet, so on this road the set always holds exactly
  // one of mobile and desktop.
  if (phone || tablet)
    kinds.include(TUniPlatform::upMobile);
  else
    kinds.include(TUniPlatform::upDesktop);
  if (android) kinds.include(TUniPlatform::upAndroid);
  if (ios) kinds.include(TUniPlatform::upiOS);
  addAppleDevices(ua, kinds);
  return kinds;
}

// The runtime's flags are taken as they come, so this set may hold both mobile and desktop, or
// neither.
TUniPlatforms platformsFromDevice(const ui::DeviceInfo& device) {
  TUniPlatforms kinds;
  if (device.mobile) kinds.include(TUniPlatform::upPhone);
  if (device.tablet) kinds.include(TUniPlatform::upTablet);
  if (device.mobile || device.tablet) kinds.include(TUniPlatform::upMobile);
  if (device.desktop) kinds.include(TUniPlatform::upDesktop);
  if (device.android) kinds.include(TUniPlatform::upAndroid);
  if (device.ios) kinds.include(TUniPlatform::upiOS);
  addAppleDevices(device.userAgent, kinds);
  return kinds;
}

// Names are joined by single spaces in this table's order, not the order of inclusion. E.g. an
// Android phone gives "mobile phone android"; an empty set gives an empty text.
std::string platformsText(TUniPlatforms kinds) {
  static constexpr std::pair<TUniPlatform, std::string_view> kNames[] = {
      {TUniPlatform::upDesktop, "desktop"}, {TUniPlatform::upMobile, "mobile"},
      {TUniPlatform::upPhone, "phone"},     {TUniPlatform::upTablet, "tablet"},
      {TUniPlatform::upAndroid, "android"}, {TUniPlatform::upiPhone, "iphone"},
      {TUniPlatform::upiPad, "ipad"},       {TUniPlatform::upiPod, "ipod"},
      {TUniPlatform::upiOS, "ios"},
  };
  std::string text;
  for (const auto& [kind, name] : kNames)
    if (kinds.has(kind)) text += (text.empty() ? "" : " ") + std::string(name);
  return text;
}

BrowserFacts browserFromUserAgent(std::string_view ua) {
  BrowserFacts facts;
  // Order matters: Edge and Opera also say Chrome, Chrome also says Safari.
  if (contains(ua, "Edg/") || contains(ua, "EdgA/") || contains(ua, "EdgiOS/")) {
    facts.type = "Edge";
    // The version is read after the first Edge marker present, in the order tested here.
    facts.version = majorVersionAfter(ua, contains(ua, "Edg/")    ? "Edg/"
                                          : contains(ua, "EdgA/") ? "EdgA/"
                                                                  : "EdgiOS/");
  } else if (contains(ua, "OPR/")) {
    facts.type = "Opera";
    facts.version = majorVersionAfter(ua, "OPR/");
  } else if (contains(ua, "Firefox/") || contains(ua, "FxiOS/")) {
    facts.type = "Firefox";
    facts.version = majorVersionAfter(ua, contains(ua, "Firefox/") ? "Firefox/" : "FxiOS/");
  } else if (contains(ua, "Chrome/") || contains(ua, "CriOS/") || contains(ua, "Chromium/")) {
    facts.type = "Chrome";
    facts.version = majorVersionAfter(ua, contains(ua, "Chrome/")  ? "Chrome/"
                                          : contains(ua, "CriOS/") ? "CriOS/"
                                                                   : "Chromium/");
  } else if (contains(ua, "Safari/")) {
    facts.type = "Safari";
    // The number after Safari/ is not used; a text without Version/ gives "0".
    facts.version = majorVersionAfter(ua, "Version/");
  } else if (contains(ua, "MSIE ") || contains(ua, "Trident/")) {
    facts.type = "IE";
    // A Trident text without "MSIE " gives the number after "rv:".
    facts.version =
        contains(ua, "MSIE ") ? majorVersionAfter(ua, "MSIE ") : majorVersionAfter(ua, "rv:");
  } else {
    facts.type = "Other";
    facts.version = "0";
  }

  // Android texts also say Linux and Apple mobile texts also say Mac OS X, so those are tested
  // first.
  if (contains(ua, "Android"))
    facts.os = "Android";
  else if (contains(ua, "iPhone") || contains(ua, "iPad") || contains(ua, "iPod"))
    facts.os = "iOS";
  else if (contains(ua, "Windows"))
    facts.os = "Windows";
  else if (contains(ua, "CrOS"))
    facts.os = "ChromeOS";
  else if (contains(ua, "Mac OS X") || contains(ua, "Macintosh"))
    facts.os = "macOS";
  else if (contains(ua, "Linux") || contains(ua, "X11"))
    facts.os = "Linux";
  else
    facts.os = "Other";
  return facts;
}

}  // namespace core
