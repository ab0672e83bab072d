// The device of a session: platform kinds from a User-Agent text or from the
// runtime's report, the device flags the layout reads, and the browser facts.
#include "core/DeviceType.h"

#include <gtest/gtest.h>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

// These are sample browser texts shared by the tables below.
constexpr const char* kDesktopChrome =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.6099.71 "
    "Safari/537.36";
constexpr const char* kWindowsFirefox =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0";
constexpr const char* kWindowsEdge =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/119.0.0.0 Safari/537.36 Edg/119.0.2151.97";
constexpr const char* kMacSafari =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.1 Safari/605.1.15";
constexpr const char* kIPhone =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.1 Mobile/15E148 Safari/604.1";
constexpr const char* kIPad =
    "Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/16.6 Mobile/15E148 Safari/604.1";
constexpr const char* kAndroidPhone =
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.6099.43 Mobile Safari/537.36";
constexpr const char* kAndroidTablet =
    "Mozilla/5.0 (Linux; Android 13; SM-X200) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/119.0.0.0 Safari/537.36";
constexpr const char* kOpera =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/119.0.0.0 Safari/537.36 OPR/105.0.0.0";
constexpr const char* kOldIE = "Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko";

// The kinds are named in a fixed order and separated by blanks. Android without "Mobile" counts as
// a tablet. An iPod adds both iphone and ipod. Windows "Tablet PC" is a tablet with no OS kind. A
// bare "Mobile" token gives a phone, and an empty text gives desktop.
TEST(PlatformsFromUserAgent, Table) {
  struct Case {
    const char* userAgent;
    const char* kinds;
  };
  const Case cases[] = {
      {kDesktopChrome, "desktop"},
      {kWindowsFirefox, "desktop"},
      {kMacSafari, "desktop"},
      {kIPhone, "mobile phone iphone ios"},
      {kIPad, "mobile tablet ipad ios"},
      {"Mozilla/5.0 (iPod touch; CPU iPhone OS 15_0 like Mac OS X) Mobile/15E148",
       "mobile phone iphone ipod ios"},
      {kAndroidPhone, "mobile phone android"},
      {kAndroidTablet, "mobile tablet android"},
      {"Mozilla/5.0 (Windows NT 10.0; Tablet PC 2.0)", "mobile tablet"},
      {"Mozilla/5.0 (Mobile; rv:48.0) Gecko/48.0 Firefox/48.0", "mobile phone"},
      {"", "desktop"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platformsText(platformsFromUserAgent(c.userAgent)), c.kinds) << c.userAgent;
}

// The runtime's flags give the broad kinds. When ios is set, the Apple device names come from the
// userAgent text. Both routes must give equal sets for the same browser.
TEST(PlatformsFromDevice, TheRuntimesReportWithTheAppleNamesOfItsText) {
  ui::DeviceInfo phone;
  phone.mobile = true;
  phone.desktop = false;
  phone.ios = true;
  phone.userAgent = kIPhone;
  EXPECT_EQ(platformsText(platformsFromDevice(phone)), "mobile phone iphone ios");
  // The report and the text agree on the same browser.
  EXPECT_EQ(platformsFromDevice(phone), platformsFromUserAgent(kIPhone));

  ui::DeviceInfo tablet;
  tablet.tablet = true;
  tablet.desktop = false;
  tablet.android = true;
  tablet.userAgent = kAndroidTablet;
  EXPECT_EQ(platformsFromDevice(tablet), platformsFromUserAgent(kAndroidTablet));

  // A DeviceInfo left at its defaults yields desktop alone.
  ui::DeviceInfo desktop;  // the platform's defaults before any report
  EXPECT_EQ(platformsText(platformsFromDevice(desktop)), "desktop");
}

// uPlat keeps the kinds as given. A desktop becomes mobile when the width is from 1 to 740: 740 is
// mobile and 741 stays desktop. Width 0 means not yet reported and leaves the desktop flag alone.
// A set without upDesktop, such as upAndroid alone, is always mobile, even at 1920. The iOS,
// Android and tablet flags follow their kinds.
TEST(ApplyDeviceType, FlagsFromKindsAndScreenWidth) {
  using P = TUniPlatform;
  struct Case {
    TUniPlatforms kinds;
    int screenWidth;
    bool mobile, desktop, ios, android, tablet;
  };
  const Case cases[] = {
      {{P::upDesktop}, 0, false, true, false, false, false},  // width not known yet
      {{P::upDesktop}, 1280, false, true, false, false, false},
      {{P::upDesktop}, 741, false, true, false, false, false},
      {{P::upDesktop}, 740, true, false, false, false, false},  // a narrow desktop is mobile
      {{P::upDesktop}, 320, true, false, false, false, false},
      {{P::upMobile, P::upPhone, P::upiPhone, P::upiOS}, 0, true, false, true, false, false},
      {{P::upMobile, P::upPhone, P::upAndroid}, 1920, true, false, false, true, false},
      {{P::upMobile, P::upTablet, P::upiPad, P::upiOS}, 1024, true, false, true, false, true},
      {{P::upAndroid}, 0, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    // A fresh main module without owner for each case, so no flag carries over between rows.
    Tmm m(nullptr);
    m.varI_ScreenWidth = c.screenWidth;
    applyDeviceType(m, c.kinds);
    SCOPED_TRACE(platformsText(c.kinds) + " width " + std::to_string(c.screenWidth));
    EXPECT_EQ(m.uPlat, c.kinds);
    EXPECT_EQ(m.varB_Mobile_Screen, c.mobile);
    EXPECT_EQ(m.varB_Desktop, c.desktop);
    EXPECT_EQ(m.varB_iOS, c.ios);
    EXPECT_EQ(m.varB_Android, c.android);
    EXPECT_EQ(m.varB_Tablet, c.tablet);
  }
}

// The version is the major number only, the digits before the first dot. The Edg and OPR markers
// take precedence over the Chrome marker those texts also carry. Safari's version comes from
// "Version/", giving 17 rather than 605. Trident with rv:11.0 reads as IE 11. Anything
// unrecognised gives Other, "0", Other.
TEST(BrowserFromUserAgent, Table) {
  struct Case {
    const char* userAgent;
    const char *type, *version, *os;
  };
  const Case cases[] = {
      {kDesktopChrome, "Chrome", "120", "Linux"},
      {kWindowsFirefox, "Firefox", "121", "Windows"},
      {kWindowsEdge, "Edge", "119", "Windows"},
      {kOpera, "Opera", "105", "Windows"},
      {kMacSafari, "Safari", "17", "macOS"},
      {kIPhone, "Safari", "17", "iOS"},
      {kIPad, "Safari", "16", "iOS"},
      {kAndroidPhone, "Chrome", "120", "Android"},
      {kOldIE, "IE", "11", "Windows"},
      {"Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) Chrome/120.0.0.0 Safari/537.36", "Chrome", "120",
       "ChromeOS"},
      {"curl/8.4.0", "Other", "0", "Other"},
      {"", "Other", "0", "Other"},
  };
  for (const Case& c : cases) {
    BrowserFacts facts = browserFromUserAgent(c.userAgent);
    EXPECT_EQ(facts.type, c.type) << c.userAgent;
    EXPECT_EQ(facts.version, c.version) << c.userAgent;
    EXPECT_EQ(facts.os, c.os) << c.userAgent;
  }
}

}  // namespace
}  // namespace core
