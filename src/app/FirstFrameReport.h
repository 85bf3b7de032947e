#pragma once

class QQuickWindow;

// For start-up measurements: with TIDEWICK_REPORT_FIRST_FRAME set, the first frame the window
// shows is reported on standard error as the monotonic clock's time and the resident memory at
// that moment ("first-frame monotonic-ns=… rss-kb=…"); with the value "quit" the application then
// ends. A benchmark compares that time with the moment it started the process.
namespace FirstFrameReport {

void attach(QQuickWindow *window);

} // namespace FirstFrameReport
