#pragma once

#include <QString>

// The emblems of the three screening systems, drawn as SVG and compiled into
// this library, so that every program linking it can draw them.
namespace reports {

// Registers the emblem resources; safe to call any number of times.
void initEmblems();

QString hearingEmblem();  // an ear with sound waves
QString visionEmblem();   // an eye
QString speechEmblem();   // open lips

}  // namespace reports
