// Enumerations and constant lists shared by the screens: how the form
// launcher opens a screen, the grid export kinds, the basic tables that share
// one screen, the tables left out of key generation and zero padding, and the
// audit columns grids never show.
#pragma once

#include <array>
#include <string_view>

namespace core {

// How the form launcher opens a screen.
enum TOVAddFormParamType { aftNone, aftShow, aftEdit, aftInsert, aftShowReg };

// Grid export kinds.
enum TOVExportType { etExcel, etHTML, etXML, etCSV };

// The basic tables: one shared screen edits them all.
inline constexpr std::array<std::string_view, 5> ARRAY_BASICS = {"grupos", "marcas", "montadoras",
                                                                 "carros", "ufs"};

// Tables whose new rows get no generated key, and tables whose generated text
// keys are not zero-padded. Each holds one empty entry so that no real table
// matches; compare names exactly.
inline constexpr std::array<std::string_view, 1> ARRAY_PK_NO_INC = {""};
inline constexpr std::array<std::string_view, 1> ARRAY_PK_NO_ZERO = {""};

// Columns that grids never show.
inline constexpr std::array<std::string_view, 3> ARRAY_DO_NOT_SHOW_DBGRID = {
    "date_update", "date_access", "hour_access"};

}  // namespace core
