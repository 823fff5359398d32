// Which links may be opened, what reaches the opener program, and how a feedback mail is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/runtime/logger.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/url_recorder.hpp"

namespace wobble {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// One row of the table. The name becomes the suffix of the gtest name, so it must be unique and
// use only letters, digits and underscores. The refusal decides the expected verdict and is also
// the text the log line must contain.
struct UrlCase {
  const char* name;
  // A std::string and not a char pointer, so that the row written with the s suffix keeps the
  // bytes after its embedded NUL.
  std::string url;
  const char* refusal;  // null when the link is opened
};

// Each row gets a fresh fixture, with nothing recorded and the log capture cleared. The recording
// opener returns true every time, so a false from Open can only come from the check of the link.
class UrlCaseTest : public UrlRecorderTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlCaseTest, OpensExactlyTheAllowedAndNamesOnlyTheSchemeOfTheRefused) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(Url::IsOpenable(c.url), c.refusal == nullptr);
  EXPECT_EQ(Url::Open(c.url), c.refusal == nullptr);
  if (!c.refusal) {
    // ASSERT, because the next line indexes the first element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], c.url) << "handed over byte for byte";
    EXPECT_TRUE(Logger::Captured().empty());
    return;
  }
  EXPECT_TRUE(opened.empty());
  const auto lines = Logger::Captured();
  // Both calls above ran on this link, yet one line is allowed in total: IsOpenable and Open may
  // not each report the refusal.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(c.refusal), std::string::npos) << lines[0];
  // What follows the scheme may be a mail the player wrote: it never reaches the log.
  const size_t colon = c.url.find(':');
  const std::string rest = colon == std::string::npos ? c.url : c.url.substr(colon + 1);
  // Searching for an empty string succeeds at position 0, so the empty link would fail the check
  // below.
  if (!rest.empty()) {
    EXPECT_EQ(lines[0].find(rest), std::string::npos) << lines[0];
  }
}

// Allowed links come first, then the refused ones with a piece of the expected reason. The shell
// line is refused for its space, pipe or backticks; semicolons, dollar signs and parentheses pass,
// as the opener program test below relies on. The long row is 18 characters plus 9000.
INSTANTIATE_TEST_SUITE_P(
    Links, UrlCaseTest,
    ::testing::Values(
        UrlCase{"HttpsPage", "https://wobbleparty.example/privacy", nullptr},
        UrlCase{"HttpsPortQueryEscapeFragment", "https://wobbleparty.example:8443/a/b?x=1&y=%2Fz#top",
                nullptr},
        UrlCase{"HttpsSchemeInCapitals", "HTTPS://wobbleparty.example/", nullptr},
        UrlCase{"StoreMarket", "market://details?id=com.wobbleparty.game", nullptr},
        UrlCase{"StoreItmsApps", "itms-apps://apps.apple.com/app/id1234567890?action=write-review", nullptr},
        UrlCase{"MailtoEncoded", "mailto:support@wobbleparty.example?subject=Hi%20there&body=5%20stars.",
                nullptr},
        UrlCase{"MailtoBare", "mailto:support@wobbleparty.example", nullptr},
        UrlCase{"EmptyIsNoLink", "", "empty"},
        UrlCase{"HttpIsNotAllowed", "http://wobbleparty.example/", "scheme"},
        UrlCase{"FileIsNotAllowed", "file:///etc/passwd", "scheme not allowed"},
        UrlCase{"JavascriptIsNotAllowed", "javascript:alert(1)", "scheme not allowed"},
        UrlCase{"DataIsNotAllowed", "data:text/html,x", "scheme not allowed"},
        UrlCase{"RelativePathHasNoScheme", "games/more", "no scheme"},
        UrlCase{"LeadingDashReadsAsAnOption", "-https://wobbleparty.example/", "no scheme"},
        UrlCase{"LongOptionHasNoScheme", "--new-window=https://wobbleparty.example/", "no scheme"},
        UrlCase{"HttpsEmptyHost", "https:///etc/passwd", "no well-formed host"},
        UrlCase{"HttpsWithoutSlashes", "https:wobbleparty.example", "no well-formed host"},
        UrlCase{"HttpsUserPartPassesOneSiteOffAsAnother", "https://wobbleparty.example@evil.example/",
                "no well-formed host"},
        UrlCase{"HttpsPortNotDigits", "https://wobbleparty.example:80a/", "no well-formed host"},
        UrlCase{"HttpsSpace", "https://x.example/a b", "unescaped"},
        UrlCase{"HttpsNewline", "https://x.example/a\nb", "unescaped"},
        UrlCase{"HttpsNulByte", "https://x.example/a\0b"s, "unescaped"},
        UrlCase{"HttpsShellLine", "https://x.example/a;touch /tmp/pwned$(id)&b=|c``", "unescaped"},
        UrlCase{"HttpsBacktickAndPipe", "https://x.example/`id`|sh", "unescaped"},
        UrlCase{"HttpsQuote", "https://x.example/\"onload", "unescaped"},
        UrlCase{"HttpsRawUtf8", "https://x.example/caf\xC3\xA9", "unescaped"},
        UrlCase{"HttpsBrokenEscape", "https://x.example/%zz", "broken percent escape"},
        UrlCase{"HttpsCutEscape", "https://x.example/%4", "broken percent escape"},
        UrlCase{"HttpsTooLong", "https://x.example/" + std::string(9000, 'a'), "too long"},
        UrlCase{"MailtoRawSpaceInBody", "mailto:a@wobbleparty.example?body=my secret", "unescaped"},
        UrlCase{"MailtoNoAddress", "mailto:?body=x", "not a plain address"},
        UrlCase{"MailtoAddressAsOption", "mailto:-oProxy=x@wobbleparty.example", "not a plain address"},
        UrlCase{"MailtoTwoAts", "mailto:a@b@wobbleparty.example", "not a plain address"}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// The link itself is allowed, so the false has to be the opener's own result passed back through
// Open. The fixture's TearDown removes this replacement opener too.
TEST_F(UrlRecorderTest, AnOpenerThatFailsIsReportedAsNotOpened) {
  Url::SetOpener([](const std::string&) { return false; });
  EXPECT_FALSE(Url::Open("https://wobbleparty.example/games"));
}

// A real opener program in a folder of this test's own, removed afterwards.
class OpenerProgramTest : public ::testing::Test {
 protected:
  // No recorder is installed here, so Open goes on to start the program named by
  // WOBBLE_URL_OPENER.
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    // The process id keeps test processes running side by side apart; the removal that follows
    // clears what an earlier process with the same id left behind.
    dir = fs::temp_directory_path() / ("wobble-url-opener-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The environment belongs to the whole process, so a variable left set would point later tests
  // at a program in a deleted folder.
  void TearDown() override {
    unsetenv("WOBBLE_URL_OPENER");
    fs::remove_all(dir);
    Logger::SetEcho(true);
  }

  fs::path dir;
};

TEST_F(OpenerProgramTest, ShellCharactersReachTheProgramAsOneArgumentAndRunNothing) {
  const fs::path program = dir / "opener";
  {
    // Writes how many arguments it got, then the first one as it came.
    std::ofstream script(program);
    // The output goes beside the script, whatever the working directory is. The argument is
    // printed without a newline of its own, so the file can be compared byte for byte. The
    // enclosing block closes the stream first: the text must be flushed, and Linux refuses to
    // execute a file still open for writing.
    script << "#!/bin/sh\nout=\"$(dirname \"$0\")/argv\"\nprintf '%s\\n' \"$#\" > \"$out\"\n"
              "printf '%s' \"$1\" >> \"$out\"\n";
  }
  // A file made by ofstream has no execute permission.
  fs::permissions(program, fs::perms::owner_all);
  ASSERT_EQ(setenv("WOBBLE_URL_OPENER", program.c_str(), 1), 0);

  // Through a shell this would make files in the folder; as an argument it is only text.
  const std::string d = dir.string();
  // A raw space would get the link refused, so $IFS stands in for it: a shell would split there
  // and run touch for "semi", "subst" and "amp". The temporary folder's path becomes part of the
  // link, so it too may hold only characters a link allows.
  const std::string url = "https://x.example/a;touch$IFS" + d + "/semi&b=$(touch$IFS" + d +
                          "/subst)&c='q'*;touch$IFS" + d + "/amp&#x";
  ASSERT_TRUE(Url::IsOpenable(url));
  ASSERT_TRUE(Url::Open(url));
  // The program runs as a process of its own, so argv may be missing or half written until it has
  // ended.
  Url::WaitForStartedOpeners();

  std::ifstream in(dir / "argv", std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url);
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.insert(entry.path().filename().string());
  // Any touch that ran would add its file to this set.
  EXPECT_EQ(files, (std::set<std::string>{"argv", "opener"}));
}

TEST_F(OpenerProgramTest, AMissingOpenerIsOneLogLineNotACrash) {
  ASSERT_EQ(setenv("WOBBLE_URL_OPENER", (dir / "missing").c_str(), 1), 0);
  EXPECT_FALSE(Url::Open("https://wobbleparty.example/games"));
  const auto lines = Logger::Captured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("could not start the link opener"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("wobbleparty"), std::string::npos) << "the link stays out of the log";
}

struct MailCase {
  const char* name;
  std::string text;
  std::string encoded;
};

class MailToTest : public ::testing::TestWithParam<MailCase> {};

// The body gets an extra "!", which shows up as %21, so swapping subject and body would be
// noticed. With empty text both keys stay: "?subject=&body=%21".
TEST_P(MailToTest, SubjectAndBodyArePercentEncodedByteByByte) {
  const MailCase& c = GetParam();
  const std::string link = Url::MailTo("support@wobbleparty.example", c.text, c.text + "!");
  EXPECT_EQ(link, "mailto:support@wobbleparty.example?subject=" + c.encoded + "&body=" + c.encoded + "%21");
  // MailTo's result has to pass the same check Open applies, whatever the text contained.
  EXPECT_TRUE(Url::IsOpenable(link));
}

// A space becomes %20 and a real plus %2B, so the two can't be confused. The non-ASCII literal is
// split before its "e" because a hex escape takes in every hex digit that follows. The four-byte
// emoji gives four escapes.
INSTANTIATE_TEST_SUITE_P(
    Texts, MailToTest,
    ::testing::Values(MailCase{"Spaces", "Wobble Party feedback", "Wobble%20Party%20feedback"},
                      MailCase{"QueryCharacters", "a&b?c#d=e", "a%26b%3Fc%23d%3De"},
                      MailCase{"PercentAndPlus", "100% + 1", "100%25%20%2B%201"},
                      MailCase{"Newlines", "line1\nline2\r\n", "line1%0Aline2%0D%0A"},
                      MailCase{"NonAsciiAsUtf8Bytes",
                               "Gr\xC3\xBC\xC3\x9F"
                               "e \xF0\x9F\x98\x80",
                               "Gr%C3%BC%C3%9Fe%20%F0%9F%98%80"},
                      MailCase{"UnreservedKept", "AZaz09-._~", "AZaz09-._~"}, MailCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<MailCase>& info) { return std::string(info.param.name); });

// There is no fixture here, so the test switches the log echo off and on itself. A refused address
// gives an empty string and a log line, not a partial link.
TEST(MailToAddressTest, OnlyAPlainLocalAtDomainMakesALink) {
  Logger::SetEcho(false);
  EXPECT_EQ(Url::MailTo("first.last+tag@mail.wobbleparty.example", "s", "b"),
            "mailto:first.last+tag@mail.wobbleparty.example?subject=s&body=b");
  for (const char* address :
       {"", "support", "@wobbleparty.example", "support@", "a b@wobbleparty.example",
        "a@b@wobbleparty.example", "a@wobbleparty.example?cc=evil@x.example", "-oBad@wobbleparty.example",
        "a@localhost", ".a@wobbleparty.example", "a..b@wobbleparty.example", "a@-wobbleparty.example",
        "a@wobbleparty.example\n"}) {
    // Cleared for each address, or the line logged for an earlier one would satisfy the check.
    Logger::ClearCapture();
    EXPECT_EQ(Url::MailTo(address, "s", "b"), "") << address;
    EXPECT_TRUE(Logger::CapturedContains("mail link refused")) << address;
  }
  Logger::SetEcho(true);
}

}  // namespace
}  // namespace wobble
