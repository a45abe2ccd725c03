#pragma once

#include <QDate>
#include <QString>

// Generated books for the benchmarks, made once and reused while they hold the asked number of
// notes. They lie in $KIVORA_BENCH_DIR, by default on /dev/shm: a disk's sync latency varies
// tenfold from one commit to the next and would drown what the code itself costs beside its
// baseline.
namespace BenchBooks {

// The folder (with its trailing separator) of a book of n notes; name tells books apart.
QString book(const QString &name, qint64 n, const QDate &today);

} // namespace BenchBooks
