#pragma once
// Writes a bitmap as an 8-bit RGB PNG file (alpha dropped: a screenshot of an opaque window).

#include "editor/draw/Bitmap.h"

#include <string>

namespace tarvo::snapshot {

// False, with a reason in `error`, when the file cannot be written.
bool WritePng(const std::string& path, const Bitmap& bitmap, std::string& error);

} // namespace tarvo::snapshot
