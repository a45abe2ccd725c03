// Renders the date control in a small host window, as a user sees it, into a PNG:
//   datecontrol_screenshot OUT.png [MESSAGE.png]
// The second picture shows one of the check messages as the control shows it.
#include "ControlFixture.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Types into a box as a keyboard would, so the picture shows what the filter let through.
void type(QWidget *box, const QString &text)
{
    for (const QChar ch : text) {
        const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &release);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: datecontrol_screenshot OUT.png");
        return 2;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("日付け入力"));
    auto *form = new QFormLayout(&window);
    const struct
    {
        const char *caption;
        const char *date;
        uint back;
    } rows[] = {
        {"振出日", "2001/3/5", 0x80000005u},
        {"決済日", "", 0x80000005u},
        {"(空欄)", "", 0x80000005u},
        {"色付き", "1999/12/31", 0x00E0FFFFu},
    };
    for (const auto &row : rows) {
        QWidget *control = ControlFixture::createNew(&window);
        if (!control) {
            qWarning("cannot load the plugin");
            return 1;
        }
        control->setFixedSize(control->size());
        control->setProperty("DateValue", QString::fromUtf8(row.date));
        control->setProperty("TextBackColor", row.back);
        form->addRow(QString::fromUtf8(row.caption), control);
        if (QString::fromUtf8(row.caption) == u"決済日") {
            // Letters and the slash are refused: only the digits arrive.
            type(control->findChild<QWidget *>(QStringLiteral("TextYear")),
                 QStringLiteral("2026/"));
            type(control->findChild<QWidget *>(QStringLiteral("TextMonth")), QStringLiteral("1a2"));
            type(control->findChild<QWidget *>(QStringLiteral("TextDay")), QStringLiteral("x16"));
        }
    }
    window.show();
    window.adjustSize();
    QApplication::processEvents();
    const QPixmap shot = window.grab();
    const QPixmap scaled =
        shot.scaled(shot.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[1])))
        return 1;
    if (argc > 2) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("InputError"),
                        QStringLiteral("うるう年です。29までの数を入力してください。"),
                        QMessageBox::Ok, &window);
        box.show();
        QApplication::processEvents();
        if (!box.grab().save(QString::fromLocal8Bit(argv[2])))
            return 1;
    }
    return 0;
}
