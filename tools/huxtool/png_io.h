#pragma once
// The PNG reader and writer live with the art builder, which reads painted sources too; the
// programs that met them here still find them under these names.

#include "tools/artbuild/png_io.h"

namespace hux::tool {

using art::PngPixels;
using art::readPng;
using art::writeIndexedPng;
using art::writeRgbaPng;

}  // namespace hux::tool
