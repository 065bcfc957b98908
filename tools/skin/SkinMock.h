// A stand-in picture of the main window built from the skin, for reviewing the art in
// place (skin_generator --mock FILE). The real window's picture comes with the window.
#pragma once

#include "tools/skin/SkinTable.h"

#include <QImage>

#include <functional>

namespace skin {

QImage MainWindowMock(const std::function<QImage(const SkinImage&)>& image);

}  // namespace skin
