#pragma once

#include <QEventLoop>

#include "TFSchool.h"
#include "TFStatistics.h"

// Lets the event loop run until the school window's pages or statistics
// begun have been shown; at once when nothing runs.
inline void finishWork(TFSchool& w) {
  if (!w.working()) return;
  QEventLoop loop;
  QObject::connect(&w, &TFSchool::workFinished, &loop, &QEventLoop::quit);
  loop.exec();
}

// The same for a statistics window counting anew.
inline void finishRefresh(TFStatistics& s) {
  if (!s.refreshing()) return;
  QEventLoop loop;
  QObject::connect(&s, &TFStatistics::refreshed, &loop, &QEventLoop::quit);
  loop.exec();
}
