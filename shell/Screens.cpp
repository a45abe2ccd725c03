#include "Screens.h"

#include "FrmMain.h"
#include "FrmView.h"
#include "ScreenRegistry.h"
#include "frmSplash.h"

namespace Screens {

void registerAll()
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    screens.registerScreen<frmSplash>(QStringLiteral("frmSplash"));
    screens.registerScreen<FrmMain>(QStringLiteral("FrmMain"));
    screens.registerScreen<FrmView>(QStringLiteral("FrmView"));
}

} // namespace Screens
