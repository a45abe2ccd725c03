#include "DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Missing, or there but closed to this user: a folder on the way that may not be searched, or
// a file that may not be read.
DatabaseError::Kind missingOrDenied(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(QDir::fromNativeSeparators(fileName));
    struct stat status;
    if (::stat(name.constData(), &status) != 0)
        return errno == EACCES ? DatabaseError::Kind::Denied : DatabaseError::Kind::Missing;
    if (!S_ISDIR(status.st_mode) && ::access(name.constData(), R_OK) != 0 && errno == EACCES)
        return DatabaseError::Kind::Denied;
    return DatabaseError::Kind::Missing;
}

// The server and the database of a URL, as the user wrote them in the location file.
QString serverPart(const QString &url)
{
    const QUrl u(url);
    return u.port() > 0 ? u.host() + QLatin1Char(':') + QString::number(u.port()) : u.host();
}

QString databasePart(const QString &url)
{
    return QUrl(url).path().mid(1);
}

} // namespace

DatabaseError::DatabaseError(const QString &fileName, const QString &cause, Kind kind,
                             bool engineCause)
    : std::runtime_error((fileName + QStringLiteral(": ") + cause).toStdString()),
      m_fileName(fileName), m_cause(cause), m_kind(kind == Kind::Missing && !fileName.isEmpty() &&
                                                           !fileName.contains(QLatin1String("://"))
                                                       ? missingOrDenied(fileName)
                                                       : kind),
      m_engineCause(engineCause)
{}

DatabaseError DatabaseError::withMessage(const QString &fileName, const QString &message,
                                         const QString &cause, Kind kind, bool engineCause)
{
    DatabaseError error(fileName, cause, kind, engineCause);
    error.m_message = message;
    return error;
}

bool DatabaseError::onServer() const
{
    return m_fileName.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive) &&
           m_fileName.contains(QLatin1String("://"));
}

QString DatabaseError::shownPath(const QString &path)
{
    if (path.size() <= MaxShownPath)
        return path;
    // The start says where, the end names the file.
    const qsizetype head = MaxShownPath / 3;
    const qsizetype tail = MaxShownPath - head - 1;
    return path.left(head) + QChar(0x2026) + path.right(tail);
}

QString DatabaseError::backupFolder(const QString &databaseFile)
{
    if (databaseFile.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QFileInfo(databaseFile).absolutePath() +
                                    QStringLiteral("/backup"));
}

DatabaseError::Kind DatabaseError::kindOf(int engineCode, const QString &engineText)
{
    // Primary result codes of the engine; extended codes carry them in the low byte.
    switch (engineCode & 0xff) {
    case 5: // busy
    case 6: // locked
        return Kind::Locked;
    case 3: // access permission denied
        return Kind::Denied;
    case 8: // read-only
        return Kind::ReadOnly;
    case 10: // input/output error
        return Kind::DiskError;
    case 11: // corrupt
        return Kind::Damaged;
    case 13: // full
        return Kind::DiskFull;
    case 14: // cannot open
        return Kind::Missing;
    case 26: // not a database
        return Kind::NotADatabase;
    default:
        break;
    }
    // A statement that names what the file lacks: the file is not the company's layout.
    if (engineText.contains(QLatin1String("no such table"), Qt::CaseInsensitive) ||
        engineText.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
        return Kind::Damaged;
    return Kind::Other;
}

QString DatabaseError::message() const
{
    if (!m_message.isEmpty())
        return m_message;
    const QString file = m_fileName.isEmpty() ? QStringLiteral("（不明）") : shownPath(m_fileName);
    const QString backups = shownPath(backupFolder(m_fileName));
    // What happened and what to do; the cause (the engine's words, or what exactly is
    // missing) goes on the detail line.
    if (onServer()) {
        switch (m_kind) {
        case Kind::Missing:
            return QStringLiteral("データベースサーバー「%1」にデータベース「%2」がありません。\n"
                                  "Kivorada.sysに書かれたデータベース名を確かめてください。"
                                  "新しい会社のデータベースは kivora-tool create で作ります。")
                .arg(serverPart(m_fileName), databasePart(m_fileName));
        case Kind::Unreachable:
            return QStringLiteral("データベースサーバー「%1」に接続できません。\n"
                                  "サーバーが動いているか、ネットワークの接続と、Kivorada.sysに"
                                  "書かれたサーバー名とポート番号を確かめてください。")
                .arg(file);
        case Kind::Encryption:
            return QStringLiteral("データベースサーバー「%1」と暗号化（TLS/SSL）した接続ができま"
                                  "せん。\nKivorada.sysのURLの指定（sslmode、証明書と鍵のファイル）"
                                  "と、サーバーの暗号化の設定が合っているか、サーバーの管理者と"
                                  "確かめてください。")
                .arg(file);
        case Kind::Authentication:
            return QStringLiteral(
                       "データベースサーバー「%1」にログインできません。ユーザー名またはパスワード"
                       "が違います。\nパスワードは ~/.pgpass または環境変数 PGPASSWORD に設定"
                       "してください（Kivorada.sysには書きません）。")
                .arg(file);
        case Kind::ConnectionLost:
            return QStringLiteral("データベースサーバー「%1」との接続が切れました。\n"
                                  "終わっていなかった操作は保存されていません（保存済みのデータは"
                                  "そのままです）。接続を確かめてから、もう一度操作してください。")
                .arg(file);
        case Kind::Damaged:
            return QStringLiteral("データベース「%1」に必要な内容が欠けています。\n"
                                  "サーバーの管理者に、バックアップからの復元を依頼してください。")
                .arg(file);
        case Kind::Denied:
            return QStringLiteral("データベース「%1」を使う権限がありません。\n"
                                  "サーバーの管理者に連絡してください。")
                .arg(file);
        case Kind::ReadOnly:
            return QStringLiteral("データベース「%1」は読み取り専用のため、変更を保存できません。\n"
                                  "サーバーの管理者に連絡してください。")
                .arg(file);
        case Kind::DiskFull:
            return QStringLiteral("データベースサーバーのディスクに空きがないため、「%1」に書き込め"
                                  "ません。\nサーバーの管理者に連絡してください。")
                .arg(file);
        default:
            break;
        }
    }
    switch (m_kind) {
    case Kind::BadLocation:
        return QStringLiteral("Kivorada.sysに書かれたデータベースサーバーの指定「%1」は使えません。"
                              "\nKivorada.sysを書き直してください。")
            .arg(file);
    case Kind::Unreachable:
    case Kind::Authentication:
    case Kind::ConnectionLost:
    case Kind::Encryption:
        break;
    case Kind::Missing:
        return QStringLiteral(
                   "データベース「%1」が見つかりません。\n"
                   "Kivorada.sysに書かれたフォルダーにデータベースがあるか確かめてください。")
            .arg(file);
    case Kind::Denied:
        return QStringLiteral("データベース「%1」を開く権限がありません。\n"
                              "ファイルとフォルダーのアクセス権を確かめるか、"
                              "システムの管理者に連絡してください。")
            .arg(file);
    case Kind::Locked:
        return QStringLiteral("データベース「%1」は他のユーザーまたはプログラムが使用中です。\n"
                              "しばらく待ってから、もう一度操作してください。")
            .arg(file);
    case Kind::NotADatabase:
        return QStringLiteral("ファイル「%1」はデータベースではありません。\n"
                              "フォルダー「%2」にあるバックアップから復元してください"
                              "（kivora-tool restore）。")
            .arg(file, backups);
    case Kind::Damaged:
        return QStringLiteral("データベース「%1」が壊れているか、必要な内容が欠けています。\n"
                              "フォルダー「%2」にあるバックアップから復元してください"
                              "（kivora-tool restore）。")
            .arg(file, backups);
    case Kind::ReadOnly:
        return QStringLiteral(
                   "データベース「%1」は読み取り専用で開かれているため、変更を保存できません。\n"
                   "ファイルの読み取り専用の設定とフォルダーへの書き込み権限を確かめてください。")
            .arg(file);
    case Kind::DiskFull:
        return QStringLiteral(
                   "ディスクに空きがないため、データベース「%1」に書き込めません。\n"
                   "不要なファイルを削除して空きを作ってから、もう一度操作してください。")
            .arg(file);
    case Kind::DiskError:
        return QStringLiteral(
                   "ディスクの読み書きに失敗したため、データベース「%1」を使用できません。\n"
                   "ディスクの空きと、ネットワーク上のフォルダーならその接続を確かめてから、"
                   "もう一度操作してください。")
            .arg(file);
    case Kind::NewerVersion:
        return QStringLiteral(
                   "データベース「%1」は、このKivoraより新しい版のKivoraで作られた形式です。"
                   "\nこのKivoraでは開けません。新しい版のKivoraを使ってください。")
            .arg(file);
    case Kind::Other:
        break;
    }
    return QStringLiteral("データベース「%1」を使用できません。\n"
                          "操作は中止しました。続くときはシステムの管理者に連絡してください。")
        .arg(file);
}

QString DatabaseError::detail() const
{
    return QStringLiteral("詳細: ") + m_cause;
}

ConversionError::ConversionError(const QString &what, const QString &text)
    : std::runtime_error((what + QStringLiteral(": ") + text).toStdString()), m_what(what),
      m_text(text)
{}

QString ConversionError::message() const
{
    return QStringLiteral("%1に「%2」は使えません。").arg(m_what, m_text);
}
