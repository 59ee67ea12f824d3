#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

// A TCP relay in front of the test server that can drop a connection where
// a network failing is worst for a client that writes: the server has been
// handed a COMMIT and has carried it out, and its answer never reaches the
// client, which cannot tell whether its transaction was kept.
//
// Armed with a marker and a count, it passes every byte until the client
// has sent the `nth` COMMIT that follows a statement holding the marker;
// when the server's "COMMIT" answer to it arrives, both sides of that
// connection are closed and the answer is thrown away. Otherwise it is a
// plain relay. The client must not ask for TLS (sslmode=disable).
class CommitCutRelay {
 public:
  explicit CommitCutRelay(int serverPort);
  ~CommitCutRelay();
  CommitCutRelay(const CommitCutRelay&) = delete;
  CommitCutRelay& operator=(const CommitCutRelay&) = delete;

  // The loopback port the relay listens on.
  int port() const { return port_; }
  void armAfter(const QByteArray& marker, int nth = 1);
  // How many connections were cut so far.
  int cuts() const { return cuts_.load(); }

  // What the relay knows of the commits it cut; shared with its thread.
  struct Arming {
    std::atomic<bool> armed{false};
    QByteArray marker;  // set before `armed`, read after it
    int nth = 1;
  };

 private:
  QThread* thread_ = nullptr;
  int port_ = 0;
  std::shared_ptr<Arming> arming_ = std::make_shared<Arming>();
  std::atomic<int> cuts_{0};
};
