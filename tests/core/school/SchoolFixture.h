#pragma once

#include <QString>

// A small database of five children in three schools, with hearing, vision
// and speech results chosen so each finding, an unreadable result, values
// with quotes, "%" and a leading "=", and several dates are there:
//
//   AA01 Anna Nowak        K  małopolskie  P 12 30-001
//        hearing 1 (2005-03-01) clean, 2 (2005-03-10) tonal test 3
//        vision 1 (2005-03-01) clean; speech 1 (2005-03-01) articulation wrong
//   BB02 Bartek Kowalski   M  małopolskie  p 12 30-001 (kind stored lower case)
//        hearing 1 (2005-03-02) illustrated test 2
//        vision 1 (2005-03-02) right eye, colours (serious), plate 2
//   CC03 Celina O'Hara     K  śląskie      G 3  40-100
//        hearing 1 (2005-04-01) no calibration code: unreadable
//        speech 1 (2005-04-01) eight parts, clean
//   DD04 Dawid 100%        M  śląskie      G 3  40-100   no result
//   EE05 Ewa =SUM(A1)      K  małopolskie  P 12 30-002
//        vision 1 (2005-05-01) nothing tested
void writeSchoolFixture(const QString& databasePath);

// Adds to that database a sixth child whose test codes no report table knows:
//   FF06 Filip Zet         M  opolskie     P 7  45-001
//        hearing 1 (2005-03-03) word test verdict 7
//        vision 1 (2005-03-03) plate number 8; speech 1 (2005-03-03) a part 9
void addChildOfUnknownCodes(const QString& databasePath);
