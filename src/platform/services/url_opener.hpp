#pragma once
// Opening a link outside the game: a web page, a store page or a mail to write. Only a few schemes pass, and
// the link is handed over as one argument of an argument vector (or the phone's own URL call), never to a
// shell, so whatever a link holds it cannot change what is run. Main thread only.
#include <functional>
#include <string>
#include <string_view>

namespace wobble::Url {

// True for an https, mailto, market or itms-apps link with a well-formed rest: only characters a URI may
// hold (anything else percent-encoded), a host for the schemes that name one, a plain address for mailto.
bool IsOpenable(std::string_view url);

// Hands an openable link to the system's opener and does not wait for it; false when it is refused (one log
// line naming the scheme and why) or the opener could not be started. On the desktop the opener is the
// program named by WOBBLE_URL_OPENER, "xdg-open" when unset.
bool Open(std::string_view url);

// Tests: what Open hands an openable link to instead of the system's opener; null restores the real one.
using Opener = std::function<bool(const std::string& url)>;
void SetOpener(Opener opener);

// Tests: blocks until every opener program started so far has exited. The game itself never waits.
void WaitForStartedOpeners();

// "mailto:" + address + "?subject=" + subject + "&body=" + body, subject and body percent-encoded byte by
// byte (only RFC 3986 unreserved characters kept). Empty, with one log line, for an address that is not a
// plain local@domain.
std::string MailTo(std::string_view address, std::string_view subject, std::string_view body);

}  // namespace wobble::Url
