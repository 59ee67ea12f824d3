// Judges every stored result of a database again and refills the person
// rows' counts: make-school-db.sh gives the results new codes straight in
// the tables, past the program's store.
//   orbanta-bench-judge DATABASE

#include <QCoreApplication>
#include <QTextStream>
#include <exception>

#include "db/DbConnection.h"
#include "db/StoredFindings.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "usage: orbanta-bench-judge DATABASE\n";
    return 2;
  }
  try {
    DbConnection dm(QString::fromLocal8Bit(argv[1]));
    DbConnection& db = dm;
    db.begin();
    findings::judgeStoredResults(db);
    db.commit();
  } catch (const std::exception& e) {
    QTextStream(stderr) << "orbanta-bench-judge: " << QString::fromUtf8(e.what()) << '\n';
    return 1;
  }
  return 0;
}
