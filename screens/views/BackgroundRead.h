#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// A read that cannot report rows while the engine sorts or groups them runs on a thread of its
// own, so the window stays painted. After a moment a modal box shows the label with a busy bar
// and offers "中止"; stopping sets the flag the work hands to its connection
// (Connection::stopWhen). The window cannot be closed meanwhile.
namespace BackgroundRead {

using Work = std::function<void(const std::atomic<bool> &stop)>;

// Runs work and waits for it. An exception thrown by the work is thrown here, unless the user
// stopped it (a stopped statement fails as interrupted). False when the user stopped it.
bool run(QWidget *parent, const QString &label, const Work &work);

} // namespace BackgroundRead
