/*
 * Draws three small pictures in code and hands them out by key as icons. Each drawing function
 * paints on a fresh canvas of the shared size, and the lookup keeps the finished icons in a table
 * that lives as long as the program.
 */
#include "ExplorerImages.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace ExplorerImages {

namespace {

const QColor Outline(0x8a, 0x6d, 0x1e);
const QColor Front(0xf5, 0xcf, 0x5a);
const QColor Back(0xe0, 0xb0, 0x3a);

QPixmap canvas()
{
    QPixmap pixmap(Size);
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap closedFolder()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setPen(Outline);
    p.setBrush(Back);
    p.drawRect(1, 2, 5, 2); // tab
    p.setBrush(Front);
    // Covers all of the tab but its top row, which stays visible above the front.
    p.drawRect(1, 3, 11, 8);
    return pixmap;
}

QPixmap openFolder()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setPen(Outline);
    p.setBrush(Back);
    p.drawRect(1, 2, 5, 2);
    p.drawRect(1, 3, 10, 8);
    p.setBrush(Front);
    const QPoint lid[] = {{3, 6}, {12, 6}, {10, 11}, {1, 11}};
    p.drawPolygon(lid, 4);
    return pixmap;
}

QPixmap note()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setPen(QColor(0x3b, 0x5a, 0x86));
    p.setBrush(QColor(0xee, 0xf4, 0xfb));
    // With a one pixel pen a rectangle covers its width plus one: 0 to 12 across, the full 13
    // pixels.
    p.drawRect(0, 2, 12, 8);
    p.drawLine(2, 5, 7, 5);
    p.drawLine(2, 7, 9, 7);
    return pixmap;
}

} // namespace

QIcon image(const QString &key)
{
    // Filled inside the function, not at program start, because a QPixmap needs the running GUI
    // application.
    static QHash<QString, QIcon> images;
    if (images.isEmpty()) {
        images.insert(QStringLiteral("closed"), QIcon(closedFolder()));
        images.insert(QStringLiteral("open"), QIcon(openFolder()));
        images.insert(QStringLiteral("kivora"), QIcon(note()));
    }
    return images.value(key);
}

} // namespace ExplorerImages
