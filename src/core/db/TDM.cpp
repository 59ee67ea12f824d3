#include "db/TDM.h"

TDM::TDM(const QString&) {}
TDM::~TDM() = default;
