// Constants of the program: its name, version and the names of its files,
// and the default values of the settings that hold the administrator's
// credentials.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::string_view kProductWord = "ORVENTAPLISTO";
inline constexpr std::string_view kProductWebSite = "https://orventaplisto.example";

// The program's file version ("4.0.0.6").
std::string FileVersion();

// The running server's files folder and start folder (both end with "/"),
// or "" when no server module exists (some tests).
std::string filesFolder();
std::string startFolder();

// The configuration file's name, in the files folder.
std::string configFileName();
// The configuration file's full path for a files folder path ending in "/".
std::string configFilePath(std::string_view filesFolderPath);

// Administrator credentials: settings of section [Server] of the
// configuration file. Only the password's MD5 digest is kept. The defaults
// are the documented ones; an installation changes them in the file.
inline constexpr std::string_view kAdminSection = "Server";
inline constexpr std::string_view kAdminUserKey = "admin_user";
inline constexpr std::string_view kAdminDigestKey = "admin_password_md5";
inline constexpr std::string_view kDefaultAdminUser = "orventaadmin";
inline constexpr std::string_view kDefaultAdminDigest = "A5EBE1C88FD98B0A7C9BD239329CB563";

// Limits under load, in [Server] of the configuration file.
inline constexpr std::string_view kLimitsSection = "Server";
inline constexpr int kDefaultMaxSessions = 2000;
inline constexpr int kDefaultMaxSessionsPerAddress = 250;
inline constexpr int kDefaultMaxConnectionsPerAddress = 256;
inline constexpr int kDefaultMaxSessionsPerAccount = 10;
// A start costs tens of milliseconds of a worker: a few per worker keep
// them all busy, and a click waits behind no more than those.
inline constexpr int kDefaultMaxStartingPages = 32;
// A person opens a few pages a minute; the burst covers a person reloading
// and tests that open many pages from one address.
inline constexpr int kDefaultPagesPerMinutePerAddress = 12;
inline constexpr int kDefaultPageBurstPerAddress = 240;
// How long a session that has not logged in may stay idle.
inline constexpr int kDefaultLoginIdleMinutes = 3;

// The default database password of the configuration file; a setting.
inline constexpr const char* kDefaultDatabasePassword = "quillsand";

struct AdminCredentials {
  std::string userName;
  std::string passwordDigest;  // 32 upper-case hexadecimal digits
};
// Reads them from the configuration file of the files folder; the defaults
// when the file or the keys are missing.
AdminCredentials adminCredentials(std::string_view filesFolderPath);

// Easing of a GSAP tween: family and direction.
enum class TOVGSAPEase {
  gsEaseNone,
  gsEasePower1,
  gsEasePower2,
  gsEasePower3,
  gsEasePower4,
  gsEaseBack,
  gsEaseElastic,
  gsEaseBounce,
  gsEaseRough,
  gsEaseSlow,
  gsEaseSteps,
  gsEaseCirc,
  gsEaseExpo,
  gsEaseSine,
};
enum class TOVGSAPEaseType { gsEaseTypeIn, gsEaseTypeOut, gsEaseTypeInOut };

// Callouts: colour theme, where the arrow sits, and where the callout stands
// relative to its target (callout corner - target corner).
enum class TOVCalloutTheme {
  ctDefault,
  ctCartoon,
  ctFancyBlue,
  ctGray,
  ctYellow,
  ctDanger,
  ctWarning,
  ctSuccess,
  ctInfo,
};
enum class TOVCalloutArrow {
  carTop,
  carBottom,
  carRight,
  carRight_Top,
  carRight_Bottom,
  carLeft,
  carLeft_Top,
  carLeft_Bottom,
  carBottom_Right,
  carBottom_Left,
  carTop_Right,
  carTop_Left,
};
enum class TOVCalloutRelPos {
  crpC_C,
  crpT_B,
  crpB_T,
  crpL_R,
  crpR_L,
  crpT_T,
  crpB_B,
  crpL_L,
  crpR_R,
  crpTR_BL,
  crpTL_BR,
  crpBL_TR,
  crpBR_TL,
};

// Chart kinds and colour sets of the chart scripts.
enum TOVGraphType { gtPIE, gtDOUGHNUT };
enum TOVGraphColor { gcRainbow, gcInferno, gcMagma, gcPurples, gcGreens, gcReds, gcRandom };

// Chart palettes of twelve colours: rainbow, inferno, magma, greens, purples
// and reds.
using GraphPalette = std::array<std::string_view, 12>;
inline constexpr GraphPalette ARRAY_COLORS1 = {"#6e40aa", "#b23cb2", "#ee4395", "#ff5e63",
                                               "#ff8c38", "#d9c231", "#aff05b", "#60f760",
                                               "#28ea8d", "#1ac7c2", "#2f96e0", "#5465d6"};
inline constexpr GraphPalette ARRAY_COLORS2 = {"#000004", "#110a30", "#320a5e", "#57106e",
                                               "#781c6d", "#9a2865", "#bc3754", "#d84c3e",
                                               "#ed6925", "#f98e09", "#fbb61a", "#f4df53"};
inline constexpr GraphPalette ARRAY_COLORS3 = {"#000004", "#100b2d", "#2c115f", "#51127c",
                                               "#721f81", "#932b80", "#b73779", "#d8456c",
                                               "#f1605d", "#fc8961", "#feb078", "#fed799"};
inline constexpr GraphPalette ARRAY_COLORS4 = {"#f7fcfd", "#ebf7fa", "#dcf2f2", "#c8eae4",
                                               "#aadfd2", "#88d1bc", "#68c2a3", "#4eb485",
                                               "#37a266", "#228c49", "#0d7635", "#025f27"};
inline constexpr GraphPalette ARRAY_COLORS5 = {"#f7fcfd", "#e7f1f7", "#d5e3ef", "#bfd3e6",
                                               "#aac3de", "#99afd3", "#8f95c6", "#8c79b8",
                                               "#8a5daa", "#88409b", "#812186", "#6d0c6b"};
inline constexpr GraphPalette ARRAY_COLORS6 = {"#fff7ec", "#feedd4", "#fee1ba", "#fdd3a1",
                                               "#fdc28c", "#fdab75", "#fa8e5d", "#f3724d",
                                               "#e65339", "#d53121", "#be120c", "#a10202"};

}  // namespace core
