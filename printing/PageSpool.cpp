#include "PageSpool.h"

#include "ReportError.h"

#include <QDir>

#include <cerrno>

PageSpool::PageSpool()
    : m_file(QDir::tempPath() + QStringLiteral("/kivora-pages-XXXXXX")), m_offsets{0}
{
    // Without a temporary folder the pages stay in memory: slower to grow, but the report
    // still comes out.
    m_onDisk = m_file.open();
}

void PageSpool::append(const QByteArray &page)
{
    if (m_onDisk) {
        if (!m_file.seek(m_offsets.last()) || m_file.write(page) != page.size() ||
            !m_file.flush()) {
            const int error = errno;
            throw ReportError(
                QStringLiteral("帳票の作業用ファイル %1 に書き込めません。ディスクの空きを確かめて"
                               "ください。\n詳細: %2")
                    .arg(QDir::toNativeSeparators(m_file.fileName()), qt_error_string(error)));
        }
    } else {
        m_memory.append(page);
    }
    m_offsets.append(m_offsets.last() + page.size());
}

QByteArray PageSpool::read(int index)
{
    if (index < 0 || index >= count())
        return {};
    if (!m_onDisk)
        return m_memory.at(index);
    const qint64 start = m_offsets[index];
    if (!m_file.seek(start))
        return {};
    return m_file.read(m_offsets[index + 1] - start);
}
