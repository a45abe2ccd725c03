#include "PdfFile.h"

#include "ReportDocument.h"
#include "ReportError.h"
#include "ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

bool isSqlite(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

[[noreturn]] void cannotWrite(const QString &fileName, const QString &detail)
{
    throw ReportError(QStringLiteral("PDF ファイル %1 を保存できませんでした。\nディスクの空きと、"
                                     "フォルダーに書き込めるかを確かめてから、もう一度保存して"
                                     "ください。\n詳細: %2")
                          .arg(shown(fileName), detail));
}

} // namespace

void PdfFile::checkTarget(const QString &fileName, const QString &databaseFile)
{
    const QFileInfo target(fileName);
    if (target.isDir())
        throw ReportError(
            QStringLiteral("%1 はフォルダーです。PDF のファイル名を指定してください。")
                .arg(shown(fileName)));
    if (!databaseFile.isEmpty() && target.exists() &&
        target.canonicalFilePath() == QFileInfo(databaseFile).canonicalFilePath())
        throw ReportError(QStringLiteral("%1 は会社のデータベースです。上書きはしません。\n"
                                         "PDF には別のファイル名を指定してください。")
                              .arg(shown(fileName)));
    if (target.exists() && isSqlite(fileName))
        throw ReportError(QStringLiteral("%1 はデータベースのファイルです。上書きはしません。\n"
                                         "PDF には別のファイル名を指定してください。")
                              .arg(shown(fileName)));
}

void PdfFile::write(const ReportDocument &document, const QString &fileName,
                    const std::function<bool(int, int)> &progress)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(fileName, file.errorString());
    const int pages = document.pageCount();
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Kivora"));
        writer.setTitle(document.title);
        writer.setResolution(600);
        ReportRenderer::preparePage(document, &writer);
        try {
            ReportRenderer::render(document, &writer, 1, pages, [&](int done) {
                // A write that failed (a full disk) ends the work at once.
                if (file.error() != QFileDevice::NoError)
                    return false;
                return !progress || progress(done, pages);
            });
        } catch (const ReportError &) {
            const bool failed = file.error() != QFileDevice::NoError;
            const QString detail = file.errorString();
            file.cancelWriting();
            if (failed)
                cannotWrite(fileName, detail);
            throw;
        }
    }
    // Committing flushes, syncs and renames; any failed write on the way makes it fail.
    if (file.error() != QFileDevice::NoError || !file.commit())
        cannotWrite(fileName, file.errorString());
}
