#pragma once

#include <QByteArray>
#include <QTemporaryFile>
#include <QVector>

// The laid-out pages of a report, kept in a temporary file instead of memory: each written once
// and read back by its index, so a report of thousands of pages costs the memory of the pages
// in use. Not thread-safe: its owner locks.
class PageSpool
{
public:
    PageSpool();

    // Throws ReportError when the temporary file cannot be written.
    void append(const QByteArray &page);
    QByteArray read(int index);
    int count() const { return int(m_offsets.size()) - 1; }

private:
    QTemporaryFile m_file;
    bool m_onDisk = false;
    QVector<QByteArray> m_memory; // when no temporary file can be made
    QVector<qint64> m_offsets;    // page i lies in [m_offsets[i], m_offsets[i + 1])
};
