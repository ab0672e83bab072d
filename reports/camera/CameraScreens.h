// Registration of the camera snapshot form and the QR-code and barcode
// readers, and of the browser barcode library the barcode reader's page uses.
#pragma once

namespace reports {
// Once at start, after the platform's and core's classes.
void registerCameraScreens();
}  // namespace reports
