/*
 * Starts a private dbus-daemon, learns its address through a pipe, claims the notification name on
 * it and answers Notify calls from a background thread. The constructor runs these steps in order;
 * at the first failure it leaves a reason in error_, with ok_ still false and no thread started.
 * Once the thread runs, the connection belongs to it until the destructor has joined it. The
 * recorded calls are shared between that thread and Received(), both under mutex_.
 */
#include "platform/notification_bus.hpp"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace wobble {

TestNotificationBus::TestNotificationBus() {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe";
    return;
  }
  // The child inherits the write end under the same number, because pipe() does not mark it
  // close-on-exec.
  const std::string printTo = "--print-address=" + std::to_string(fds[1]);
  const char* argv[] = {"dbus-daemon", "--session", "--nofork", printTo.c_str(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addclose(&files, fds[0]);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned =
      posix_spawnp(&daemon_, argv[0], &files, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&files);
  // With the parent's copy closed, a daemon that exits early gives end of file at once; otherwise
  // the read loop would sit out its poll timeout.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    daemon_ = -1;
    error_ = "dbus-daemon could not be started";
    return;
  }
  // The daemon prints its address and a line break once it listens.
  pollfd p{fds[0], POLLIN, 0};
  char buf[512];
  size_t n = 0;
  // The five seconds apply to each wait, not to the whole loop. The address may come in pieces,
  // and one byte stays free for the terminator.
  while (n < sizeof buf - 1 && poll(&p, 1, 5000) > 0) {
    const ssize_t r = read(fds[0], buf + n, sizeof buf - 1 - n);
    if (r <= 0) break;
    n += static_cast<size_t>(r);
    if (std::memchr(buf, '\n', n)) break;
  }
  close(fds[0]);
  buf[n] = 0;
  address_ = buf;
  if (const size_t nl = address_.find('\n'); nl != std::string::npos) address_.resize(nl);
  if (address_.empty()) {
    error_ = "dbus-daemon printed no address";
    return;
  }
  DBusError err;
  dbus_error_init(&err);
  // A private connection is owned here alone, which is what permits closing it explicitly.
  DBusConnection* c = dbus_connection_open_private(address_.c_str(), &err);
  if (c && dbus_bus_register(c, &err) &&
      dbus_bus_request_name(c, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) ==
          DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    connection_ = c;
    ok_ = true;
    thread_ = std::thread([this] { Serve(); });
  } else {
    // A request answered with anything but primary owner sets no error, so message can be null
    // here.
    error_ = err.message ? err.message : "the name could not be taken";
    if (c) {
      dbus_connection_close(c);
      dbus_connection_unref(c);
    }
  }
  dbus_error_free(&err);
}

TestNotificationBus::~TestNotificationBus() {
  // The thread must be joined before the connection it reads from is closed, and the daemon goes
  // last.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (auto* c = static_cast<DBusConnection*>(connection_)) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
}

std::vector<TestNotificationBus::Notify> TestNotificationBus::Received() {
  std::lock_guard lock(mutex_);
  return received_;
}

void TestNotificationBus::Serve() {
  auto* c = static_cast<DBusConnection*>(connection_);
  unsigned next = 100;
  while (!stop_) {
    // Waits at most 50 ms, so the loop soon sees stop_ even on a silent bus.
    dbus_connection_read_write(c, 50);
    while (DBusMessage* m = dbus_connection_pop_message(c)) {
      if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
        Notify n;
        DBusMessageIter it;
        const char* s = nullptr;
        dbus_uint32_t replaces = 0;
        if (dbus_message_iter_init(m, &it)) {
          // An argument that is not a string leaves its field empty and the iterator where it was.
          auto str = [&](std::string& out) {
            if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return;
            dbus_message_iter_get_basic(&it, &s);
            out = s;
            dbus_message_iter_next(&it);
          };
          str(n.appName);
          if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
            dbus_message_iter_get_basic(&it, &replaces);
            dbus_message_iter_next(&it);
          }
          str(n.icon);
          str(n.summary);
          str(n.body);
        }
        n.id = ++next;
        {
          // Recorded before the reply goes out, so a client that has its answer will find the call
          // in Received().
          std::lock_guard lock(mutex_);
          received_.push_back(n);
        }
        DBusMessage* reply = dbus_message_new_method_return(m);
        dbus_uint32_t id = n.id;
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        dbus_connection_send(c, reply, nullptr);
        dbus_connection_flush(c);
        dbus_message_unref(reply);
      }
      dbus_message_unref(m);
    }
  }
}

}  // namespace wobble
