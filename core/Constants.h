// Constants of the program: its name, version and the names of its files,
// and the default values of the settings that hold the administrator's
// credentials.
#pragma once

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

}  // namespace core
