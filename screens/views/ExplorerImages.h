#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

// The explorer's image list: 13 by 13 pixel pictures keyed "closed" (a closed folder), "open"
// (an open folder) and "kivora" (a note). Drawn once, on first use.
namespace ExplorerImages {

inline constexpr QSize Size{13, 13};

// The picture of a key; a null icon for a key the list does not hold.
QIcon image(const QString &key);

} // namespace ExplorerImages
