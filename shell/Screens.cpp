#include "Screens.h"

#include "FrmBank.h"
#include "FrmCliantU.h"
#include "FrmKVKeikaku.h"
#include "FrmKivora.h"
#include "FrmKvView.h"
#include "FrmMain.h"
#include "FrmSKbn.h"
#include "FrmSite.h"
#include "FrmView.h"
#include "ScreenRegistry.h"
#include "frmCliant.h"
#include "frmSplash.h"

namespace Screens {

void registerAll()
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    screens.registerScreen<frmSplash>(QStringLiteral("frmSplash"));
    screens.registerScreen<FrmMain>(QStringLiteral("FrmMain"));
    screens.registerScreen<FrmView>(QStringLiteral("FrmView"));
    screens.registerScreen<FrmSKbn>(QStringLiteral("FrmSKbn"));
    screens.registerScreen<FrmBank>(QStringLiteral("FrmBank"));
    screens.registerScreen<frmCliant>(QStringLiteral("frmCliant"));
    screens.registerScreen<FrmKvView>(QStringLiteral("FrmKvView"));
    screens.registerScreen<FrmKivora>(QStringLiteral("FrmKivora"));
    screens.registerScreen<FrmKVKeikaku>(QStringLiteral("FrmKVKeikaku"));
    // Opens only with its date controls; otherwise says why and stays closed.
    screens.registerScreen(QStringLiteral("FrmSite"), &FrmSite::create);
    screens.registerScreen<FrmCliantU>(QStringLiteral("FrmCliantU"));
}

} // namespace Screens
