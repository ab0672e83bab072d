// The HTML and browser scripts the main screen puts in the page: the user's
// picture, the floating action button, the full-screen functions and the
// side menu's slides. Every text taken from data is escaped for its place.
#pragma once

#include <string>
#include <string_view>

namespace ui {
class Control;
}

namespace shell {

// Where the browser loads user pictures, below the page's own address.
inline constexpr std::string_view kUserPicturesUrl = "uploads/usuarios/";

// Our own picture for a user who has none.
inline constexpr std::string_view kDefaultUserPictureUrl = "files/images/user.svg";

// The user's picture element. Only the file name of the avatar is kept (a
// path or an address in it goes), so the picture always comes from the user
// pictures folder `picturesFolder` (a path ending in "/"); without a usable
// name, or when that folder has no such file, the default picture shows.
// The dashboards' people lists show the same picture smaller (`classes`),
// one per row, each with an id of its own.
std::string userPictureHtml(std::string_view avatar, const std::string& picturesFolder,
                            std::string_view classes = "avatar img-thumbnail",
                            std::string_view id = "userimg");

// The floating action button: a main button and three that post
// "_mainFloatButton" (tipo pedido, email, off) to the HTML frame.
std::string floatButtonHtml();

// Defines launchIntoFullscreen(element) and exitFullscreen() in the page.
std::string fullScreenScript();

// Slides a control's left edge or width from one value to another with
// GSAP's ease-out of power 1; the server has already set the new value, the
// slide only shows the way there.
std::string slideScript(const ui::Control& control, std::string_view property, int from, int to,
                        int milliseconds);

}  // namespace shell
