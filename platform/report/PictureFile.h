// The picture files a report prints: PNG and JPEG, told apart by their
// first bytes, not by the file name.
#pragma once

#include <cairo.h>

#include <string>

namespace report {

// The largest picture read, in pixels (64 MB decoded).
inline constexpr unsigned long long kMaxPicturePixels = 4096ULL * 4096ULL;

// The picture of the file at path as a new image surface (the caller
// destroys it), or null when the file is missing, is neither PNG nor JPEG,
// is damaged or too large. A JPEG keeps its own bytes beside the surface,
// so a PDF takes them as they are instead of the decoded pixels.
cairo_surface_t* readPicture(const std::string& path);

}  // namespace report
