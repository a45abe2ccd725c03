#pragma once

#include <QPixmap>

namespace Logo {

// The product's logo, drawn at size x size pixels.
QPixmap pixmap(int size);

} // namespace Logo
