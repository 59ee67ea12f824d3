// orbanta-bench-delay: a TCP relay that holds every piece of data for half a
// round trip in each direction, so that a benchmark's own connections to a
// server see the round trip of a network (1 ms: a building's network, 10 ms:
// a town's) while nothing else on the machine does. It stands in for a
// network namespace with `tc netem` where the kernel has no netem.
//   orbanta-bench-delay LISTEN_PORT TARGET_PORT ROUND_TRIP_MS
// Listens on 127.0.0.1:LISTEN_PORT and relays to 127.0.0.1:TARGET_PORT. On
// SIGTERM it ends. Linux only (a benchmark tool).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Piece {
  Clock::time_point due;
  std::string bytes;  // empty: the sender closed its side
};

// One direction of one connection: a reader takes what arrives and stamps
// it, a writer passes it on when its time has come, in order.
class Direction {
 public:
  Direction(int from, int to, Clock::duration delay) : from_(from), to_(to), delay_(delay) {}
  void run() {
    std::thread writer([this] { write(); });
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = ::read(from_, buffer.data(), buffer.size());
      Piece piece{Clock::now() + delay_, n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string()};
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(piece));
      }
      ready_.notify_one();
      if (n <= 0) break;
    }
    writer.join();
  }

 private:
  void write() {
    for (;;) {
      Piece piece;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty(); });
        piece = std::move(queue_.front());
        queue_.pop_front();
      }
      std::this_thread::sleep_until(piece.due);
      if (piece.bytes.empty()) {
        ::shutdown(to_, SHUT_WR);
        return;
      }
      size_t sent = 0;
      while (sent < piece.bytes.size()) {
        const ssize_t n = ::write(to_, piece.bytes.data() + sent, piece.bytes.size() - sent);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
      }
    }
  }

  const int from_;
  const int to_;
  const Clock::duration delay_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Piece> queue_;
};

int connectTo(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

void noDelay(int s) {
  const int on = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: orbanta-bench-delay LISTEN_PORT TARGET_PORT ROUND_TRIP_MS\n", stderr);
    return 2;
  }
  const int listenPort = std::atoi(argv[1]);
  const int targetPort = std::atoi(argv[2]);
  const auto half = std::chrono::microseconds(static_cast<long>(std::atof(argv[3]) * 500.0));
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(listenPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0) {
    std::perror("orbanta-bench-delay");
    return 1;
  }
  for (;;) {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    const int server = connectTo(targetPort);
    if (server < 0) {
      ::close(client);
      continue;
    }
    noDelay(client);
    noDelay(server);
    std::thread([client, server, half] {
      Direction up(client, server, half);
      Direction down(server, client, half);
      std::thread upThread([&up] { up.run(); });
      down.run();
      upThread.join();
      ::close(client);
      ::close(server);
    }).detach();
  }
}
