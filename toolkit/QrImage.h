// QR-code pictures: a text drawn as a QR symbol, five pixels per module with
// the encoder's quiet zone of four modules, black on white, as PNG; shown in
// an image control or in the "ovQrCode_" image of another control.
#pragma once

#include <string>
#include <string_view>

namespace ui {
class Component;
}  // namespace ui

namespace toolkit {

// The PNG of pText as a QR symbol (UTF-8, the encoder's automatic mode
// choice). Throws std::runtime_error when the encoder cannot take the text
// (too long for the largest symbol).
std::string ov_QRCodePng(std::string_view pText);

// Draws pUrl into pImg when pImg is exactly a TUniImage; otherwise into the
// image named "ovQrCode_" + pImg's name, looked up in pForm (see
// ov_FindControl). Nothing is drawn when that image is missing. Throws as
// ov_QRCodePng does; the image then keeps its picture.
void ov_QRCode(ui::Component* pImg, std::string_view pUrl, ui::Component* pForm);

}  // namespace toolkit
