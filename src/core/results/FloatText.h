#pragma once

#include <QString>

// The shortest decimal text that reads back as the same single-precision
// value (82.5, 100, -1, 0.75). Used wherever a result value is written as text.
QString floatText(float value);
