#pragma once

#include <atomic>
#include <functional>

// How the caller of a long report run steers and follows it. The callbacks are called on the
// thread that does the work; they must be quick and must not throw.
struct ReportControl
{
    // Set from any thread; the work stops at its next row or page with ReportError Cancelled.
    std::atomic<bool> cancelled{false};
    // Pages laid out so far, called as pages are added.
    std::function<void(int pages)> pagesLaidOut;
    // True while the work waits for another user's lock on the book, false when it goes on.
    std::function<void(bool waiting)> waiting;
    // How long to wait for a locked book before giving up with ReportError Busy; 0: until
    // cancelled.
    int waitLimitMs = 0;
};
