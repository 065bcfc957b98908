// Review sheet of the whole skin: every image with its id and size, every frame
// apart, on the colour it is drawn on.
#pragma once

#include "tools/skin/SkinTable.h"

#include <QImage>

#include <functional>

namespace skin {

// `image` answers the picture of a table row (the committed file or a fresh drawing).
QImage ContactSheet(const std::function<QImage(const SkinImage&)>& image);

}  // namespace skin
