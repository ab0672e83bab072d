// What the session knows of the browser's device: the platform kinds the
// layout passes branch on (desktop, phone, tablet, Android, iOS, ...) and the
// browser's name, version and operating system shown with the session user.
//
// A session is made by the page request, before the browser runtime has
// reported anything, so at that moment only the request's User-Agent text is
// known; the runtime's own report replaces it once it arrives. Both roads
// give the same answer for the same browser.
#pragma once

#include <string>
#include <string_view>

namespace ui {
struct DeviceInfo;
}

namespace core {

enum class TUniPlatform : unsigned {
  upDesktop,
  upMobile,  // a phone or a tablet
  upPhone,
  upTablet,
  upAndroid,
  upiPhone,
  upiPad,
  upiPod,
  upiOS,
};

// A set of platform kinds.
class TUniPlatforms {
 public:
  TUniPlatforms() = default;
  TUniPlatforms(std::initializer_list<TUniPlatform> kinds) {
    for (auto k : kinds) include(k);
  }
  void include(TUniPlatform k) { bits_ |= 1u << static_cast<unsigned>(k); }
  bool has(TUniPlatform k) const { return (bits_ & (1u << static_cast<unsigned>(k))) != 0; }
  bool empty() const { return bits_ == 0; }
  bool operator==(const TUniPlatforms&) const = default;

 private:
  unsigned bits_ = 0;
};

// The kinds a User-Agent text stands for. Recognised by the same rules as
// the browser runtime's own report.
TUniPlatforms platformsFromUserAgent(std::string_view userAgent);

// The kinds of a device the browser runtime reported; its User-Agent text
// adds the Apple device names the report does not carry.
TUniPlatforms platformsFromDevice(const ui::DeviceInfo& device);

// "up_desktop up_phone ..." for logs and tests.
std::string platformsText(TUniPlatforms kinds);

// The browser as the session user's record shows it.
struct BrowserFacts {
  std::string type;     // "Chrome", "Firefox", "Safari", "Edge", "Opera", "IE" or "Other"
  std::string version;  // major version as decimal text; "0" when unknown
  std::string os;       // "Windows", "Android", "iOS", "macOS", "ChromeOS", "Linux" or "Other"
};
BrowserFacts browserFromUserAgent(std::string_view userAgent);

}  // namespace core
