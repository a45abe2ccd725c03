#pragma once

#include <QString>

// Connections to database servers kept open between uses. Making one costs tens of
// milliseconds (a server process started, the login checked), and the program makes one for
// each record object and each report, on whichever thread runs it. A connection given back is
// held by no thread until it is taken again; one left with work under way or broken is closed.
namespace ServerPool {

// How many idle connections are kept, all servers together.
inline constexpr int MaxIdle = 8;

// The name of an open connection to location that an earlier user gave back and on which the
// server still answers, now owned by the calling thread; empty when there is none.
QString take(const QString &location);
// Gives the connection back (or closes it when it cannot be reused) and removes it from the
// caller's hands: the name is no longer the caller's to use.
void give(const QString &name, const QString &location);
// Closes a connection without keeping it.
void discard(const QString &name);
// Closes every idle connection (at the end of the program; tests).
void clear();
// Idle connections held now.
int idleCount();

} // namespace ServerPool
