#include "Screens.h"

#include "FrmMain.h"
#include "ScreenRegistry.h"
#include "frmSplash.h"

namespace Screens {

void registerAll()
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    screens.registerScreen<frmSplash>(QStringLiteral("frmSplash"));
    screens.registerScreen<FrmMain>(QStringLiteral("FrmMain"));
}

} // namespace Screens
