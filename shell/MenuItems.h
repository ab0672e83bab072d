// The two writers of the side menu's definition lines and permission entries.
// The group builders (MenuGroups.h) call them; the side-menu builder parses
// what they write (SideMenuBuilder.cpp).
//
// A definition line is the level marks ("]" per level; 99 marks a group
// title; "-1" a separator), the caption and then, each with a leading blank,
// "ico:", "tbl:", "fld:", "hide:", "notshow:", "m:", "asknew:", "genid:",
// "closebtn:" and "frm:" ("modal_" before a modal form's name). A permission
// entry is the index of its line, a point and a label ("46.Acessar").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"

namespace shell {

// Writes the definition line at pSeq and advances pSeq. A level of -1 writes
// a separator; the restriction field defaults to the table, else the form. A
// line that cannot be stored (the array is full) is reported as an error
// alert and pSeq stays.
void ov_BuildMenuItem(std::vector<std::string>& pMenuList, int& pSeq, int pLevel,
                      const std::string& pItem, const std::string& pTable,
                      const std::string& pRestrictionField, const std::string& pForm,
                      const std::string& pIcon, bool pModal, bool pHidden, bool pAskNewAfterPost,
                      bool pGenNextID_OnNew, bool pCloseButton, bool pDoNotShow, bool pMaster);

// Adds the permission entries of the line just written (index pSeq - 1) at
// pSeqPerm, advancing it. A request "<...>" naming any of the letters A, I,
// E, D, M gives one entry per letter present, in that order, labelled in the
// session language; any other request is one entry labelled with its text.
void ov_BuildMenuItemPermission(std::vector<std::string>& pMenuList, int pSeq, int& pSeqPerm,
                                const std::string& pItem);

// The labels of the letters A, I, E, D in a language. Languages without
// labels of their own (pt_PT, none) take the Brazilian ones, so a letter
// request always yields its entries and later entries keep their positions.
struct TOVPermissionLabels {
  std::string_view Access, Insert, Edit, Delete;
};
TOVPermissionLabels ov_PermissionLabels(core::TOVLanguagesType pLang);
// The label of the letter M in every language.
inline constexpr std::string_view kMasterPermissionLabel = "OVMaster";

}  // namespace shell
