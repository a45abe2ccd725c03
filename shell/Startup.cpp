#include "Startup.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "Hourglass.h"
#include "Module1.h"
#include "ProgramEnd.h"
#include "Schema.h"
#include "ScreenRegistry.h"
#include "UserDialogs.h"

#include <QCoreApplication>

namespace Startup {

void run()
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    QCoreApplication::processEvents();
    try {
        Module1::ReadDirPath();
        Hourglass busy; // a large book takes a moment to settle
        {
            // A book without one of its tables or views would fail screen by screen later:
            // say so now, naming what is missing.
            Connection connection;
            connection.open(Module1::GDirPath);
            Schema::verify(connection);
        }
        Module1::KesaiStart();
    } catch (const ProgramEnd &end) {
        screens.endProgram(end.exitCode());
        return;
    } catch (const DatabaseError &error) {
        Beep();
        MsgBox(QString::fromUtf8(DatabaseFailureText) + QStringLiteral("\n\n") + error.message(),
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("警告"));
        screens.endProgram(1);
        return;
    } catch (const std::exception &error) {
        Beep();
        MsgBox(QString::fromUtf8(DatabaseFailureText) + QStringLiteral("\n\n") +
                   QString::fromLocal8Bit(error.what()),
               MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("警告"));
        screens.endProgram(1);
        return;
    }
    screens.show(QStringLiteral("FrmMain"));
    screens.unload(QStringLiteral("frmSplash"));
}

} // namespace Startup
