// The five menu groups as shipped: each builder fills its group's definition
// lines and permission entries in the session (Tmm's varA_Menu* arrays, 200
// elements while building, then cut to the lines and entries written plus
// the empty element 0). The side-menu builder runs them in this order before
// every build. An application on this core changes its menu here.
#pragma once

namespace shell {

void ov_BuildMenu_BASICS();
void ov_BuildMenu_MOVEMENT();
void ov_BuildMenu_REPORTS();
void ov_BuildMenu_TOOLS();
void ov_BuildMenu_OTHERS();

// The addresses the "link:" entries open.
inline constexpr const char* kUpdateLogLink = "https://orventaplisto.example/atualizacoes";
inline constexpr const char* kTrainingVideoLink = "https://orventaplisto.example/treinamentos";
inline constexpr const char* kSupportTicketLink = "https://orventaplisto.example/suporte";

}  // namespace shell
