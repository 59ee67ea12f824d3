#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "school/Examinations.h"

// Takes every "--system NAME[,NAME...]" out of `args`: the systems named, in
// the order hearing, vision, speech; all three when none is named.
bool takeSystems(QStringList& args, QList<school::System>* systems, QString* error);
