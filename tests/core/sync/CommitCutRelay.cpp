#include "CommitCutRelay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <future>

namespace {

// The codes of the requests a client may send before its startup message.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssEncRequest = 80877104;

quint32 lengthAt(const QByteArray& bytes, qsizetype at) {
  return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

// One client's connection and its way to the server.
struct Link {
  QTcpSocket* client = nullptr;
  QTcpSocket* server = nullptr;
  QByteArray fromClient;  // the client's bytes not yet read as whole messages
  QByteArray fromServer;  // the server's, once the COMMIT to cut is on its way
  bool started = false;   // the startup message has passed
  bool sawMarker = false;
  int commitsAfterMarker = 0;
  bool cutting = false;  // the COMMIT to cut went to the server
};

// Reads the client's whole messages; true when the COMMIT to cut is among them.
bool readClient(Link& link, const CommitCutRelay::Arming& arming) {
  bool cut = false;
  for (;;) {
    QByteArray& b = link.fromClient;
    if (!link.started) {
      // Untyped: length, then a request code or the protocol's version.
      if (b.size() < 8 || b.size() < static_cast<qsizetype>(lengthAt(b, 0))) break;
      const quint32 code = lengthAt(b, 4);
      if (code != kSslRequest && code != kGssEncRequest) link.started = true;
      b.remove(0, lengthAt(b, 0));
      continue;
    }
    if (b.size() < 5) break;
    const qsizetype whole = 1 + static_cast<qsizetype>(lengthAt(b, 1));
    if (b.size() < whole) break;
    const char type = b.at(0);
    const QByteArray body = b.mid(5, whole - 5);
    b.remove(0, whole);
    if (!arming.armed.load() || (type != 'Q' && type != 'P')) continue;
    if (body.contains(arming.marker)) link.sawMarker = true;
    if (type == 'Q' && link.sawMarker && body.trimmed().toUpper().startsWith("COMMIT") &&
        ++link.commitsAfterMarker == arming.nth)
      cut = true;
  }
  return cut;
}

// True when the server's answer to the cut COMMIT has arrived; what came
// before it is passed on.
bool commitAnswered(Link& link) {
  QByteArray& b = link.fromServer;
  qsizetype passed = 0;
  while (b.size() - passed >= 5) {
    const qsizetype whole = 1 + static_cast<qsizetype>(lengthAt(b, passed + 1));
    if (b.size() - passed < whole) break;
    if (b.at(passed) == 'C' && b.mid(passed + 5, whole - 5).startsWith("COMMIT")) {
      link.client->write(b.left(passed));
      return true;
    }
    passed += whole;
  }
  link.client->write(b.left(passed));
  b.remove(0, passed);
  return false;
}

class RelayThread : public QThread {
 public:
  RelayThread(int serverPort, std::shared_ptr<CommitCutRelay::Arming> arming, std::atomic<int>* cuts,
              std::promise<int>* listening)
      : serverPort_(serverPort), arming_(std::move(arming)), cuts_(cuts), listening_(listening) {}

 protected:
  void run() override {
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost)) {
      listening_->set_value(0);
      return;
    }
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
      while (QTcpSocket* client = listener.nextPendingConnection()) relay(client);
    });
    listening_->set_value(listener.serverPort());
    exec();
  }

 private:
  void relay(QTcpSocket* client) {
    auto* server = new QTcpSocket(client);
    server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort_));
    if (!server->waitForConnected(5000)) {
      client->abort();
      client->deleteLater();
      return;
    }
    auto link = std::make_shared<Link>();
    link->client = client;
    link->server = server;
    QObject::connect(client, &QTcpSocket::readyRead, client, [this, link] {
      const QByteArray bytes = link->client->readAll();
      link->fromClient += bytes;
      if (readClient(*link, *arming_)) link->cutting = true;
      link->server->write(bytes);
    });
    QObject::connect(server, &QTcpSocket::readyRead, client, [this, link] {
      const QByteArray bytes = link->server->readAll();
      if (!link->cutting) {
        link->client->write(bytes);
        return;
      }
      link->fromServer += bytes;
      if (!commitAnswered(*link)) return;
      // The server kept the transaction; the client hears only that the
      // connection is gone.
      arming_->armed.store(false);
      link->cutting = false;
      cuts_->fetch_add(1);
      link->server->abort();
      link->client->abort();
    });
    const auto end = [link] {
      link->server->disconnectFromHost();
      link->client->disconnectFromHost();
      link->client->deleteLater();
    };
    QObject::connect(client, &QTcpSocket::disconnected, client, end);
    QObject::connect(server, &QTcpSocket::disconnected, client, end);
  }

  const int serverPort_;
  std::shared_ptr<CommitCutRelay::Arming> arming_;
  std::atomic<int>* cuts_;
  std::promise<int>* listening_;
};

}  // namespace

CommitCutRelay::CommitCutRelay(int serverPort) {
  std::promise<int> listening;
  std::future<int> port = listening.get_future();
  thread_ = new RelayThread(serverPort, arming_, &cuts_, &listening);
  thread_->start();
  port_ = port.get();
}

CommitCutRelay::~CommitCutRelay() {
  thread_->quit();
  thread_->wait();
  delete thread_;
}

void CommitCutRelay::armAfter(const QByteArray& marker, int nth) {
  arming_->marker = marker;
  arming_->nth = nth;
  arming_->armed.store(true);
}
