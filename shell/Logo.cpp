#include "Logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace Logo {

QPixmap pixmap(int size)
{
    QPixmap logo(size, size);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(size * 0.08, size * 0.2, size * 0.84, size * 0.6);
    QLinearGradient paper(sheet.topLeft(), sheet.bottomRight());
    paper.setColorAt(0, QColor(0xfd, 0xf6, 0xe3));
    paper.setColorAt(1, QColor(0xe8, 0xdc, 0xb8));
    p.setPen(QPen(QColor(0x6b, 0x4f, 0x1d), size / 40.0));
    p.setBrush(paper);
    p.drawRoundedRect(sheet, size * 0.05, size * 0.05);
    // A seal in the corner, as a note carries one.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc0, 0x39, 0x2b));
    const QRectF seal(size * 0.6, size * 0.46, size * 0.24, size * 0.24);
    p.drawEllipse(seal);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(int(size * 0.15));
    font.setBold(true);
    p.setFont(font);
    p.drawText(seal, Qt::AlignCenter, QStringLiteral("印"));
    p.setPen(QColor(0x3b, 0x2a, 0x0f));
    font.setPixelSize(int(size * 0.2));
    p.setFont(font);
    p.drawText(
        QRectF(sheet.left() + size * 0.06, sheet.top() + size * 0.04, size * 0.5, size * 0.3),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("手形"));
    p.setPen(QPen(QColor(0x6b, 0x4f, 0x1d), size / 60.0));
    for (int i = 0; i < 2; ++i) {
        const double y = sheet.top() + size * (0.4 + 0.1 * i);
        p.drawLine(QPointF(sheet.left() + size * 0.06, y), QPointF(size * 0.55, y));
    }
    return logo;
}

} // namespace Logo
