// Blocks, containers and labels that screens build at run time (one block
// per record of a dashboard, say). Each create routine reuses the component
// of the final name that the form owns, so building the same screen again
// refreshes its controls instead of adding new ones. Blocks ("ovBlock" + n)
// are laid out by the block grid at the next layout pass; containers
// ("ovContainer_" + name) and labels ("ovLabel_" + name) keep the place given.
#pragma once

#include <string_view>

namespace ui {
class Component;
class Control;
}  // namespace ui

namespace toolkit {

// Makes blocks p1 to p2 of pForm invisible and frees them (0 means 1 and
// 1000); nothing when p2 is smaller than p1.
void ov_ClearBlocks(ui::Component* pForm, int p1, int p2);

// Each returns the control, or null after an error, which is shown to the
// user; a control already made stays with the form.
ui::Control* ov_CreateBlock(ui::Component* pForm, ui::Control* pParent, int pNum, int pW, int pH,
                            std::string_view pHint);
ui::Control* ov_CreateContainer(ui::Component* pForm, ui::Control* pParent, std::string_view pName,
                                int pW, int pH, int pX, int pY, std::string_view pHint);
ui::Control* ov_CreateLabel(ui::Component* pForm, ui::Control* pParent, std::string_view pName,
                            int pW, int pH, int pX, int pY, std::string_view pHint);

}  // namespace toolkit
