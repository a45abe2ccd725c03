#include "ReportDocument.h"

#include "PageSpool.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>

ReportDocument::ReportDocument() : m_spool(std::make_unique<PageSpool>()), m_cache(24) {}

ReportDocument::~ReportDocument() = default;

int ReportDocument::linesPerPage() const
{
    const double body = pageHeight() - 2 * Margin - HeaderHeight - headingHeight() - FooterHeight;
    return std::max(2, int(std::floor(body / lineHeight())));
}

QVector<ReportDocument::Cell> ReportDocument::cells(const QVector<Column> &columns,
                                                    const Line &line)
{
    QVector<Cell> result;
    double width = 0;
    for (const Column &column : columns)
        width += column.width;
    if (line.kind == LineKind::GroupHeader) {
        result.append({0, width, ReportLayout::Align::Left, true, line.cells.value(0)});
        return result;
    }
    double x = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        Cell cell{x, columns[c].width, columns[c].align, columns[c].wrap, line.cells.value(c)};
        x += columns[c].width;
        if (cell.text.isEmpty())
            continue;
        if (cell.align == ReportLayout::Align::Left || (isStrong(line.kind) && c == 0)) {
            // A label runs on over the empty cells beside it.
            for (qsizetype n = c + 1; n < columns.size() && line.cells.value(n).isEmpty(); ++n)
                cell.width += columns[n].width;
            cell.align = ReportLayout::Align::Left;
            cell.wrap = true;
        }
        result.append(cell);
    }
    return result;
}

void ReportDocument::addBand(const QVector<Column> &columns)
{
    QMutexLocker lock(&m_mutex);
    m_bands.append(columns);
}

QVector<ReportDocument::Column> ReportDocument::band(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_bands.value(index);
}

int ReportDocument::bandCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_bands.size());
}

void ReportDocument::addPage(const Page &page)
{
    const QByteArray data = encode(page);
    QMutexLocker lock(&m_mutex);
    m_spool->append(data);
}

int ReportDocument::pageCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_spool->count();
}

ReportDocument::Page ReportDocument::page(int index) const
{
    QMutexLocker lock(&m_mutex);
    if (const Page *cached = m_cache.object(index))
        return *cached;
    Page page = decode(m_spool->read(index));
    m_cache.insert(index, new Page(page));
    return page;
}

void ReportDocument::finish()
{
    QMutexLocker lock(&m_mutex);
    m_complete = true;
}

bool ReportDocument::isComplete() const
{
    QMutexLocker lock(&m_mutex);
    return m_complete;
}

QString ReportDocument::plainText() const
{
    QString text;
    const int count = pageCount();
    for (int i = 0; i < count; ++i) {
        const Page p = page(i);
        QStringList headings;
        for (const Column &column : band(p.band))
            headings.append(column.heading);
        text += title + u'\n' + headings.join(u'\t') + u'\n';
        for (const Line &line : p.lines)
            text += line.cells.join(u'\t') + u'\n';
    }
    return text;
}

QByteArray ReportDocument::encode(const Page &page)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << qint32(page.band) << quint32(page.lines.size());
    for (const Line &line : page.lines) {
        out << quint8(line.kind) << quint8(line.height) << quint16(line.cells.size());
        for (const QString &cell : line.cells)
            out << cell.toUtf8();
    }
    // Lines of a report repeat much of their text: packed, a page takes a fraction of the disk.
    return qCompress(data, 1);
}

ReportDocument::Page ReportDocument::decode(const QByteArray &packed)
{
    Page page;
    QDataStream in(qUncompress(packed));
    qint32 band = 0;
    quint32 count = 0;
    in >> band >> count;
    page.band = band;
    page.lines.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint8 kind = 0;
        quint8 height = 1;
        quint16 cells = 0;
        in >> kind >> height >> cells;
        Line line;
        line.kind = LineKind(kind);
        line.height = height;
        line.cells.reserve(cells);
        for (quint16 c = 0; c < cells; ++c) {
            QByteArray cell;
            in >> cell;
            line.cells.append(QString::fromUtf8(cell));
        }
        page.lines.append(line);
    }
    return page;
}
