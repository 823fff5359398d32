#include "platform/services/url_opener.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if defined(__ANDROID__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
#define WOBBLE_URL_PHONE 1
#include <SDL2/SDL.h>
#else
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "platform/runtime/logger.hpp"
#include "platform/services/spawn.hpp"

namespace wobble::Url {
namespace {

// Far above any page or feedback mail the game writes; a longer link is a mistake, not a link.
constexpr size_t kMaxLength = 8192;
constexpr size_t kMaxSchemeLength = 16;

// ASCII only and locale-free: a link's bytes are judged the same on every device.
constexpr bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsAlnum(char c) {
  return IsAlpha(c) || IsDigit(c);
}
constexpr bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool IsUnreserved(char c) {
  return IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
// Unreserved, the general delimiters and the sub-delimiters: what a URI may hold unescaped.
bool IsUriChar(char c) {
  return IsUnreserved(c) || std::string_view(":/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

// The scheme before the first ':', lowercased; empty when the link does not start with one (a relative
// path, or a leading '-' a program could read as an option).
std::string SchemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > kMaxSchemeLength || !IsAlpha(url[0]))
    return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!IsAlnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return scheme;
}

// Dot-separated labels of letters, digits and inner hyphens.
bool IsHostName(std::string_view host, size_t minLabels) {
  if (host.empty() || host.size() > 253) return false;
  size_t labels = 0;
  for (size_t start = 0; start <= host.size(); ++labels) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!IsAlnum(c) && c != '-') return false;
    start = end + 1;
  }
  return labels >= minLabels;
}

bool IsPlainAddress(std::string_view address) {
  const size_t at = address.find('@');
  if (at == std::string_view::npos || address.size() > 254) return false;
  const std::string_view local = address.substr(0, at);
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.front() == '-' ||
      local.back() == '.' || local.find("..") != std::string_view::npos)
    return false;
  for (char c : local)
    if (!IsAlnum(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
  return IsHostName(address.substr(at + 1), 2);  // a second '@' lands in the domain and fails there
}

// "//host[:port]" at the start of what follows the scheme; no user part, which could pass one site off as
// another.
bool HasHost(std::string_view rest) {
  if (!rest.starts_with("//")) return false;
  const size_t end = rest.find_first_of("/?#", 2);
  const std::string_view authority = rest.substr(2, end == std::string_view::npos ? end : end - 2);
  const size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (!IsDigit(c)) return false;
  }
  return IsHostName(authority.substr(0, colon), 1);
}

// Why a link may not be opened, or null when it may.
const char* Refusal(std::string_view url, const std::string& scheme) {
  if (url.empty()) return "empty";
  if (scheme.empty()) return "no scheme";
  const bool mail = scheme == "mailto";
  if (!mail && scheme != "https" && scheme != "market" && scheme != "itms-apps") return "scheme not allowed";
  if (url.size() > kMaxLength) return "too long";
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%') {
      if (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])) return "broken percent escape";
      i += 2;
    } else if (!IsUriChar(url[i])) {
      return "unescaped space, control, quote or non-ASCII character";
    }
  }
  const std::string_view rest = url.substr(scheme.size() + 1);
  if (mail) return IsPlainAddress(rest.substr(0, rest.find('?'))) ? nullptr : "not a plain address";
  return HasHost(rest) ? nullptr : "no well-formed host";
}

Opener& TestOpener() {
  static Opener opener;
  return opener;
}

#if defined(WOBBLE_URL_PHONE)

bool SystemOpen(const std::string& url, const std::string& scheme) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  Logger::Warning("url: the system could not open a " + scheme + " link");
  return false;
}

void WaitForChildren() {}

#else

struct Children {
  std::mutex mutex;
  std::condition_variable exited;
  int running = 0;
};

// Never destroyed: a waiter thread may still be reaping its child while the process exits.
Children& Started() {
  static auto* children = new Children;
  return *children;
}

void ChildExited() {
  Children& c = Started();
  {
    std::lock_guard lock(c.mutex);
    --c.running;
  }
  c.exited.notify_all();
}

// A thread of its own waits for the opener, so a browser that takes its time never holds a frame.
void Reap(pid_t pid) {
  {
    std::lock_guard lock(Started().mutex);
    ++Started().running;
  }
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ChildExited();
    }).detach();
  } catch (const std::system_error&) {
    Logger::Warning("url: no thread to wait for the link opener; it is left to the system");
    ChildExited();
  }
}

bool SystemOpen(const std::string& url, const std::string&) {
#if defined(__APPLE__)
  constexpr const char* kDefaultOpener = "open";
#else
  constexpr const char* kDefaultOpener = "xdg-open";
#endif
  const char* named = std::getenv("WOBBLE_URL_OPENER");
  std::string program = named && *named ? named : kDefaultOpener;
  int err = 0;
  const pid_t pid = SpawnQuiet({program, url}, &err);
  if (pid < 0) {
    Logger::Warning("url: could not start the link opener " + program + " (" + std::strerror(err) + ")");
    return false;
  }
  Reap(pid);
  return true;
}

void WaitForChildren() {
  Children& c = Started();
  std::unique_lock lock(c.mutex);
  c.exited.wait(lock, [&c] { return c.running == 0; });
}

#endif

}  // namespace

bool IsOpenable(std::string_view url) {
  return Refusal(url, SchemeOf(url)) == nullptr;
}

bool Open(std::string_view url) {
  const std::string scheme = SchemeOf(url);
  // Only the scheme is named: the rest may be a mail the player wrote.
  if (const char* why = Refusal(url, scheme)) {
    Logger::Warning("url: refused a " + (scheme.empty() ? std::string("link") : scheme + " link") + " (" +
                    why + ")");
    return false;
  }
  const std::string link(url);
  if (const Opener& opener = TestOpener()) return opener(link);
  return SystemOpen(link, scheme);
}

void SetOpener(Opener opener) {
  TestOpener() = std::move(opener);
}

void WaitForStartedOpeners() {
  WaitForChildren();
}

std::string MailTo(std::string_view address, std::string_view subject, std::string_view body) {
  if (!IsPlainAddress(address)) {
    Logger::Warning("url: mail link refused (not a plain local@domain address)");
    return {};
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string link = "mailto:" + std::string(address);
  const auto append = [&link](std::string_view name, std::string_view value) {
    link += name;
    for (const char c : value) {
      if (IsUnreserved(c)) {
        link += c;
      } else {
        const auto byte = static_cast<unsigned char>(c);
        link += '%';
        link += kHex[byte >> 4];
        link += kHex[byte & 15];
      }
    }
  };
  append("?subject=", subject);
  append("&body=", body);
  return link;
}

}  // namespace wobble::Url
