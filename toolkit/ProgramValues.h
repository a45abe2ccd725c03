#pragma once

#include "BankClass.h"
#include "KivoraClass.h"
#include "KivoraKbns.h"
#include "SireCliantClass.h"

#include <QString>
#include <QVariant>

#include <memory>

// The program-wide values the screens share. All live on the one user-interface thread.
// The start-up procedures that fill them are in the shell (Module1.h there).
namespace Module1 {

// The database folder, ending with its separator ("" when the location file gave none).
inline QString GDirPath;
// Report number "1".."12" before the preview opens; "R"/"E" save mode; a list index.
inline QVariant GMode;
// Outcome of the last check or call-up: "", "X", "X1", "X2", "x", "o".
inline QString GFlag;
// A settlement date as "yyyy/mm/dd".
inline QString GKDate;
// An accounting-category code, carried as its text so that "03" stays "03".
inline QString GKeiri;

// Holders for the record object of the operation under way; empty between operations.
inline std::unique_ptr<KivoraKbns> GKbn;
inline std::unique_ptr<BankClass> GBank;
inline std::unique_ptr<SireCliantClass> GCliant;
inline std::unique_ptr<KivoraClass> GKivora;

inline qint16 GI = 0;
inline qint16 GJ = 0;

} // namespace Module1
