// What the test kit sees of the stand-in's GDI+: how often it was started in this process.
#pragma once

namespace wsi::gdiplus {

// Every successful GdiplusStartup since the process began; shutdowns do not lower it.
unsigned startups();

}  // namespace wsi::gdiplus
