// The configuration file: every setting of the program but the theme colours,
// in one INI file of the files folder ("ORVENTAPLISTO_cfg.ini"). Each session
// reads it whole when it is created (tdm_ov::ov_LoadConfig) and resolves its
// language from it; the theme routines and the settings screen read and write
// their own keys.
//
// The language tables live here too: the session language is the position of
// its code in ARRAY_LANGUAGES, and screens branch on that number.
//
// The default passwords below are settings with their documented defaults:
// an installation changes them in the file. They are never logged or sent to
// a browser.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace core {

class Tmm;

// The language codes, in the order of TOVLanguagesType (position 1 first).
inline constexpr std::array<std::string_view, 15> ARRAY_LANGUAGES = {
    "pt_BR", "pt_PT", "en_US", "en_GB", "es_ES", "fr_FR", "de_DE", "it_IT",
    "tr_TR", "ru_RU", "zn_CH", "in_ID", "th_TH", "hi_IN", "ar"};
// The flag of each language for the language pickers, in the same order.
inline constexpr std::array<std::string_view, 15> ARRAY_LANGUAGES_FLAGS = {
    "br", "pt", "us", "gb", "es", "fr", "de", "it", "tr", "ru", "cn", "id", "th", "in", "sa"};

// Whether code is one of ARRAY_LANGUAGES exactly. Only such a code may name a
// file or folder: a session language can come from a browser's header.
bool isLanguageCode(std::string_view code);

// The server's language setting that stands for "the browser's language".
inline constexpr std::string_view kAutoLanguage = "[Auto]";
// A session whose browser names no language speaks this one.
inline constexpr std::string_view kNoBrowserLanguage = "pt_BR";

// Defaults of keys whose value the installation chooses.
inline constexpr std::string_view kDefaultMailSender = "naoresponda@orventaplisto.example";
inline constexpr std::string_view kDefaultMailHost = "smtp.orventaplisto.example";
inline constexpr std::string_view kDefaultMailPassword = "6082";
inline constexpr int kDefaultAppPort = 8075;
inline constexpr int kDefaultDatabasePort = 3050;

// The public postal-code (CEP) service the browser asks: a setting, read when
// a look-up is made, so that an installation can point it elsewhere.
inline constexpr std::string_view kPostalCodeSection = "Services";
inline constexpr std::string_view kPostalCodeKey = "postal_code_service";
inline constexpr std::string_view kDefaultPostalCodeService = "https://viacep.com.br";

// The configuration file's path, built as every reader and writer builds it:
// the files folder, then the product word without "-.,:;<>/|\()[]{}_#" and
// blanks, then "_cfg.ini".
std::string configurationFilePath(std::string_view filesFolderPath);

// The session language: the configured code when it is one of
// ARRAY_LANGUAGES exactly; otherwise the server's setting, where "[Auto]"
// means the browser's language (kNoBrowserLanguage when it names none) and
// anything else, an empty setting included, is taken as it stands.
std::string resolveSessionLanguage(std::string_view configured, std::string_view serverLanguage,
                                   std::string_view browserLanguage);

// What a session knows besides the file when it reads its configuration.
struct ConfigSources {
  std::string filesFolder;                    // ends with "/"
  std::string serverLanguage{kAutoLanguage};  // the server's ExtLocale
  std::string browserLanguage;                // as the browser reported it
};

// Reads the configuration file into the session's fields and resolves its
// language (CONFIG_LANGUAGE and varLT_Lang); returns the stored log-in
// background counter plus 1. A missing file or key gives the defaults; the
// file is never created here. The caller turns the session right to left
// when varLT_Lang is ltar_SA.
int readConfiguration(Tmm& m, const ConfigSources& from);

}  // namespace core
