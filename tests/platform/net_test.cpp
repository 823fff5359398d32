/*
 * Runs the HTTP client against a scripted server on the loopback interface, and the JSON record
 * reader against literal bodies. A transfer finishes only when the main queue is pumped, so tests
 * start a request, wait in PumpUntil and then check the handle, the callback count, the captured
 * log or what the server recorded. Failures and JSON bodies are tables of cases, each run as its
 * own named test. The first test joins the two halves by reading a received body into a record.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/net/json_record.hpp"
#include "platform/net_test_server.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/tasks.hpp"

namespace wobble {
namespace {

using namespace std::chrono_literals;
using nettest::ClosedLoopbackPort;
using nettest::HttpReply;
using nettest::LoopbackServer;
using nettest::ScriptedReply;

// A bounded wait on the main queue, as a frame loop would run it.
template <typename Pred>
bool PumpUntil(Pred done) {
  // The limit turns a transfer that never completes into a failed assertion instead of a hung run.
  // It is shorter than the 20 s for which the scripted server keeps serving.
  auto deadline = std::chrono::steady_clock::now() + 15s;
  // The condition is tested before the first pump, so one that already holds returns true with
  // nothing run from the queue.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MainThread::Pump();
    // Gives other threads time to make progress between pumps instead of spinning.
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The geolocation reply record; every field a string.
struct Country {
  // The default "unset" tells a country that was never stored from one read as an empty string,
  // which the other fields cannot do.
  std::string businessName, businessWebsite, city, continent, country = "unset", countryCode, ipName, ipType,
                                                              isp, lat, lon, org, query, region, status;
};

// Returns false only when the body is not a JSON object, and then leaves out as it was. Missing or
// wrongly typed fields still give true and keep their earlier values.
bool ReadCountry(std::string_view body, Country& out, std::string& error) {
  auto object = JsonRecord::Parse(body, error);
  if (!object) return false;
  // Pairs each JSON name with a pointer into out, so the pointers are good only while out lives,
  // which covers this call.
  const std::pair<const char*, std::string*> fields[] = {{"businessName", &out.businessName},
                                                         {"businessWebsite", &out.businessWebsite},
                                                         {"city", &out.city},
                                                         {"continent", &out.continent},
                                                         {"country", &out.country},
                                                         {"countryCode", &out.countryCode},
                                                         {"ipName", &out.ipName},
                                                         {"ipType", &out.ipType},
                                                         {"isp", &out.isp},
                                                         {"lat", &out.lat},
                                                         {"lon", &out.lon},
                                                         {"org", &out.org},
                                                         {"query", &out.query},
                                                         {"region", &out.region},
                                                         {"status", &out.status}};
  // Each field is read on its own, so one that does not fit does not stop the rest:
  // {"country":42,"city":"Lyon"} leaves the country at "unset" and still stores the city.
  for (const auto& [name, member] : fields) JsonRecord::ReadField(*object, name, *member);
  return true;
}

const char* kCountryBody =
    R"({"businessName":"","businessWebsite":"","city":"Cork","continent":"Europe","country":"Ireland",)"
    R"("countryCode":"IE","ipName":"","ipType":"Residential","isp":"Example Net","lat":"51.89","lon":"-8.47",)"
    R"("org":"","query":"192.0.2.1","region":"Munster","status":"success"})";

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs what an earlier test may have left on the queue. This comes before the capture is
    // cleared, so that a line logged by such a leftover cannot satisfy a check in this test.
    MainThread::Pump();
    Logger::SetEcho(false);
    Logger::ClearCapture();
  }
  void TearDown() override { Logger::SetEcho(true); }
};

TEST_F(HttpTest, GoodReplyCompletesOnTheMainThreadAndReadsIntoARecord) {
  // The outer braces list the replies and the inner ones build a single reply. The server takes
  // one connection for each reply, in this order.
  LoopbackServer server({{HttpReply(200, kCountryBody)}});
  const auto mainId = std::this_thread::get_id();
  int calls = 0;
  bool onMain = false;
  HttpResult seen;
  HttpRequest request = Http::Get(server.Url("/json"), {}, [&](const HttpResult& r) {
    ++calls;
    // Compares the thread that runs the callback with the one that made the request and pumps the
    // queue.
    onMain = std::this_thread::get_id() == mainId;
    seen = r;
  });
  // Completion is only ever delivered by Pump.
  EXPECT_FALSE(request.IsDone());
  // Result may be asked for before completion and then reports not ok, so a caller has to look at
  // IsDone to tell a pending request from a failed one.
  EXPECT_FALSE(request.Result().ok);

  ASSERT_TRUE(PumpUntil([&] { return request.IsDone(); }));
  // Checked as soon as IsDone turns true with no further pump, so the callback must have run by
  // then, and just once.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onMain);
  ASSERT_TRUE(seen.ok) << seen.message;
  EXPECT_EQ(seen.status, 200);
  EXPECT_EQ(seen.error, HttpError::kNone);
  // The handle gives the same reply as the callback, so a caller can use either.
  EXPECT_EQ(request.Result().body, kCountryBody);
  EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /json HTTP/1.1"}));

  Country country;
  std::string error;
  ASSERT_TRUE(ReadCountry(request.Result().body, country, error)) << error;
  EXPECT_EQ(country.country, "Ireland");
  EXPECT_EQ(country.city, "Cork");
  EXPECT_EQ(country.lat, "51.89");
}

TEST_F(HttpTest, PollingHandleWithoutCallbackBecomesDone) {
  LoopbackServer server({{HttpReply(200, "{}")}});
  // With no callback given, the handle is the only way to learn the outcome; completion still
  // needs the pump.
  HttpRequest request = Http::Get(server.Url());
  ASSERT_TRUE(PumpUntil([&] { return request.IsDone(); }));
  EXPECT_TRUE(request.Result().ok) << request.Result().message;
  EXPECT_EQ(request.Result().body, "{}");
}

TEST_F(HttpTest, FollowsARedirectOnTheSameServer) {
  // The Location has only a path, so it must be resolved against the server's own address. The
  // scripted replies ask for the connection to be closed, so the second request arrives on a new
  // connection and gets the second reply.
  LoopbackServer server({{HttpReply(302, "", true, "Location: /final\r\n")}, {HttpReply(200, "{\"a\":1}")}});
  HttpRequest request = Http::Get(server.Url("/start"));
  ASSERT_TRUE(PumpUntil([&] { return request.IsDone(); }));
  ASSERT_TRUE(request.Result().ok) << request.Result().message;
  EXPECT_EQ(request.Result().body, "{\"a\":1}");
  // The result belongs to the last hop, so only the server's record shows that both paths were
  // asked for in order.
  EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /start HTTP/1.1", "GET /final HTTP/1.1"}));
}

// The body arrives whole with its type (past 1 KB too, with no wait on "100 Continue"); a refused post is an
// error in its own log line.
TEST_F(HttpTest, PostSendsItsBodyAndTypeAndReportsARefusal) {
  LoopbackServer server({{HttpReply(202, "{}")}, {HttpReply(503, "busy")}});
  std::string body;
  // Each line is 9 characters plus the digits of its number: 200 * 9 + 490 = 2290 bytes, which is
  // past the 1024 checked below.
  for (int i = 0; i < 200; ++i) body += "{\"seq\":" + std::to_string(i) + "}\n";
  ASSERT_GT(body.size(), 1024u);
  HttpRequest accepted = Http::Post(server.Url("/events"), body, "application/x-ndjson");
  ASSERT_TRUE(PumpUntil([&] { return accepted.IsDone(); }));
  ASSERT_TRUE(accepted.Result().ok) << accepted.Result().message;
  EXPECT_EQ(accepted.Result().status, 202);
  EXPECT_EQ(accepted.Result().body, "{}");

  // The second connection gets the second scripted reply, the 503.
  HttpRequest refused = Http::Post(server.Url("/events"), "{}\n", "application/x-ndjson");
  ASSERT_TRUE(PumpUntil([&] { return refused.IsDone(); }));
  EXPECT_FALSE(refused.Result().ok);
  EXPECT_EQ(refused.Result().error, HttpError::kStatus);
  EXPECT_EQ(refused.Result().status, 503);
  EXPECT_TRUE(Logger::CapturedContains("http: POST failed (status)"));

  // The server records a request before it answers, so both entries are present once both handles
  // are done.
  const auto requests = server.Requests();
  // Asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(server.RequestLines()[0], "POST /events HTTP/1.1");
  EXPECT_NE(requests[0].head.find("Content-Type: application/x-ndjson"), std::string::npos)
      << requests[0].head;
  // Compared as a whole, so a body cut short or altered on its way fails even though the reply was
  // a 202.
  EXPECT_EQ(requests[0].body, body);
  EXPECT_EQ(requests[1].body, "{}\n");
}

// Chooses where the request goes. Only kServer uses the case's replies; the other two point at a
// port on which nothing listens.
enum class Target { kServer, kClosedPort, kFtpUrl };

struct FailureCase {
  const char* name;
  std::vector<ScriptedReply> replies;
  HttpOptions options;
  Target target;
  HttpError error;
  // The last HTTP status received: 0 if no reply came at all, and 302 when the failure happened
  // while following a redirect.
  long status;
};

// Changes only the total limit and leaves the other options at their defaults; WithCap does the
// same for the body size.
HttpOptions WithTotalTimeout(int ms) {
  HttpOptions o;
  o.totalTimeoutMs = ms;
  return o;
}

HttpOptions WithCap(size_t bytes) {
  HttpOptions o;
  o.maxBodyBytes = bytes;
  return o;
}

// Reply i points to /hop followed by i, and none of them is a final answer. Redirects(4) therefore
// offers four redirects in a row, more than the client is expected to follow.
std::vector<ScriptedReply> Redirects(int count) {
  std::vector<ScriptedReply> r;
  for (int i = 0; i < count; ++i)
    r.push_back({HttpReply(302, "", true, "Location: /hop" + std::to_string(i) + "\r\n")});
  return r;
}

// Takes the log set-up and clean-up from HttpTest and adds the case as a parameter.
class HttpFailureTest : public HttpTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, IsReportedAsAnErrorNeverAsAReply) {
  const FailureCase& c = GetParam();
  // Declared outside the switch so that a server started in it lives until the end of the test,
  // and optional because two of the targets need none.
  std::optional<LoopbackServer> server;
  std::string url;
  switch (c.target) {
    case Target::kServer:
      server.emplace(c.replies);
      url = server->Url("/json");
      break;
    case Target::kClosedPort:
      // The port was just bound and released, so connecting to it is refused instead of timing
      // out.
      url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/json";
      break;
    case Target::kFtpUrl:
      // Nothing listens here either, so the expected kBadUrl, and not kNetwork, shows that the
      // protocol itself is turned down.
      url = "ftp://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/json";
      break;
  }
  int calls = 0;
  HttpRequest request = Http::Get(url, c.options, [&](const HttpResult&) { ++calls; });
  ASSERT_TRUE(PumpUntil([&] { return request.IsDone(); }));
  const HttpResult& r = request.Result();
  // A failure is delivered through the callback too, exactly once, just like a good reply.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, c.error) << HttpErrorName(r.error) << ": " << r.message;
  EXPECT_EQ(r.status, c.status);
  // Holds even where the server did send a body, such as the JSON with the 404, so a caller cannot
  // take an error page for data.
  EXPECT_TRUE(r.body.empty());
  EXPECT_FALSE(r.message.empty());
  EXPECT_TRUE(Logger::CapturedContains(std::string("http: GET failed (") + HttpErrorName(c.error) + ")"));
}

// The two size cases fail at different points. 70 * 1024 = 71680 bytes are announced in
// Content-Length, so the size is known from the head; the 4096 bytes sent without a length can
// only be found too many, against a cap of 1024, while they arrive. The 300 ms time-out is far
// below the 15 s wait in PumpUntil, so the client's own limit ends that transfer.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailureTest,
    ::testing::Values(
        FailureCase{"NotFound",
                    {{HttpReply(404, "{\"country\":\"Ireland\"}")}},
                    {},
                    Target::kServer,
                    HttpError::kStatus,
                    404},
        FailureCase{"ServerError", {{HttpReply(500, "oops")}}, {}, Target::kServer, HttpError::kStatus, 500},
        FailureCase{
            "NeverAnswers", {{"", true}}, WithTotalTimeout(300), Target::kServer, HttpError::kTimeout, 0},
        FailureCase{"AnnouncedBodyOverDefaultCap",
                    {{HttpReply(200, std::string(70 * 1024, 'x'))}},
                    {},
                    Target::kServer,
                    HttpError::kBodyTooLarge,
                    200},
        FailureCase{"UnannouncedBodyOverCap",
                    {{HttpReply(200, std::string(4096, 'x'), false)}},
                    WithCap(1024),
                    Target::kServer,
                    HttpError::kBodyTooLarge,
                    200},
        FailureCase{"TooManyRedirects", Redirects(4), {}, Target::kServer, HttpError::kNetwork, 302},
        FailureCase{"RedirectToFile",
                    {{HttpReply(302, "", true, "Location: file:///etc/hostname\r\n")}},
                    {},
                    Target::kServer,
                    HttpError::kBadUrl,
                    302},
        FailureCase{"ConnectionRefused", {}, {}, Target::kClosedPort, HttpError::kNetwork, 0},
        FailureCase{"OtherProtocol", {}, {}, Target::kFtpUrl, HttpError::kBadUrl, 0}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct CountryCase {
  const char* name;
  const char* body;
  bool ok;
  const char* country;  // after reading; "unset" is the record's default
  const char* city;
  // A part of the error text, looked for only in rows where ok is false; good rows leave it empty.
  const char* errorFragment;
};

class JsonRecordCountryTest : public ::testing::TestWithParam<CountryCase> {};

TEST_P(JsonRecordCountryTest, ReadsWhatFitsAndRejectsWhatIsNotAnObject) {
  const CountryCase& c = GetParam();
  Country country;
  // Set before reading, so the rows can show that a field which is absent or of another type keeps
  // the value it had.
  country.city = "default city";
  // Starts non-empty to prove that a successful read clears an old message instead of leaving it
  // for the caller to misread.
  std::string error = "stale";
  bool ok = ReadCountry(c.body, country, error);
  EXPECT_EQ(ok, c.ok) << error;
  EXPECT_EQ(country.country, c.country);
  EXPECT_EQ(country.city, c.city);
  if (c.ok) {
    EXPECT_TRUE(error.empty());
  } else {
    EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
  }
}

// A wrong type inside an object is not an error, but a wrong type at the top level is. A body of
// nothing but white space counts as empty, not as broken JSON. The truncated row has its country
// half written, and still nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Bodies, JsonRecordCountryTest,
    ::testing::Values(
        CountryCase{"GoodObject", kCountryBody, true, "Ireland", "Cork", ""},
        CountryCase{"MissingFields", R"({"country":"France"})", true, "France", "default city", ""},
        CountryCase{"WrongTypedField", R"({"country":42,"city":"Lyon"})", true, "unset", "Lyon", ""},
        CountryCase{"NullField", R"({"country":null,"city":["a"]})", true, "unset", "default city", ""},
        CountryCase{"ArrayInsteadOfObject", R"([{"country":"Spain"}])", false, "unset", "default city",
                    "not an object (got array)"},
        CountryCase{"BareString", R"("Spain")", false, "unset", "default city", "not an object (got string)"},
        CountryCase{"NotJson", "<html>Bad gateway</html>", false, "unset", "default city", "not JSON"},
        CountryCase{"TruncatedJson", R"({"country":"Spa)", false, "unset", "default city", "not JSON"},
        CountryCase{"EmptyBody", "", false, "unset", "default city", "empty"},
        CountryCase{"WhitespaceBody", " \r\n", false, "unset", "default city", "empty"},
        // Past the double range the parser throws out_of_range, not parse_error.
        CountryCase{"NumberPastTheDoubleRange", R"({"country":"Spain","lat":66e666})", false, "unset",
                    "default city", "not JSON"}),
    [](const ::testing::TestParamInfo<CountryCase>& info) { return std::string(info.param.name); });

// A record with one field of every readable kind, all starting at non-zero defaults.
struct Mixed {
  int count = 7;
  float scale = 1.5f;
  double ratio = 0.25;
  bool enabled = true;
  std::string label = "x";
};

struct MixedCase {
  const char* name;
  const char* body;
  // An empty initializer gives the defaults of Mixed, meaning that nothing from the body may be
  // stored.
  Mixed expected;
};

class JsonRecordFieldTest : public ::testing::TestWithParam<MixedCase> {};

TEST_P(JsonRecordFieldTest, StoresOnlyFieldsOfAFittingType) {
  std::string error;
  auto object = JsonRecord::Parse(GetParam().body, error);
  // Must stop the test here, because the object is dereferenced below.
  ASSERT_TRUE(object) << error;
  Mixed m;
  // All five reads run for every body, so each row also checks that the fields it does not mention
  // stay untouched.
  JsonRecord::ReadField(*object, "count", m.count);
  JsonRecord::ReadField(*object, "scale", m.scale);
  JsonRecord::ReadField(*object, "ratio", m.ratio);
  JsonRecord::ReadField(*object, "enabled", m.enabled);
  JsonRecord::ReadField(*object, "label", m.label);
  const Mixed& e = GetParam().expected;
  EXPECT_EQ(m.count, e.count);
  EXPECT_FLOAT_EQ(m.scale, e.scale);
  EXPECT_DOUBLE_EQ(m.ratio, e.ratio);
  EXPECT_EQ(m.enabled, e.enabled);
  EXPECT_EQ(m.label, e.label);
}

// Values are not forced to fit: 3.5 is not cut to 3, 99999999999 is past the int limit of
// 2147483647, "3" is not parsed as a number and 0 does not become false. The one widening allowed
// is an integer into a float or double, as 2 becomes 2.0.
INSTANTIATE_TEST_SUITE_P(
    Fields, JsonRecordFieldTest,
    ::testing::Values(MixedCase{"AllPresent",
                                R"({"count":3,"scale":2.5,"ratio":0.5,"enabled":false,"label":"y"})",
                                {3, 2.5f, 0.5, false, "y"}},
                      MixedCase{"NoneKnown", R"({"other":1})", {}},
                      MixedCase{"FractionIntoInt", R"({"count":3.5})", {}},
                      MixedCase{"NegativeInt", R"({"count":-12})", {-12, 1.5f, 0.25, true, "x"}},
                      MixedCase{"IntOutOfRange", R"({"count":99999999999})", {}},
                      MixedCase{"StringIntoNumbers", R"({"count":"3","scale":"2","ratio":"1"})", {}},
                      MixedCase{"IntegerIntoFloats", R"({"scale":2,"ratio":-1})", {7, 2.0f, -1.0, true, "x"}},
                      MixedCase{"NumberIntoBool", R"({"enabled":0})", {}},
                      MixedCase{"BoolIntoString", R"({"label":true})", {}},
                      MixedCase{"NestedObjectIgnored", R"({"label":{"text":"y"},"count":[1]})", {}}),
    [](const ::testing::TestParamInfo<MixedCase>& info) { return std::string(info.param.name); });

// A server that reads the request and never answers, with time-outs far past the test's bound: only the
// cancel can end the transfer in time.
TEST_F(HttpTest, CancelAllEndsATransferToASilentServer) {
  LoopbackServer server({{"", true}});
  HttpOptions patient;
  // Two minutes each, against the 15 s that PumpUntil waits.
  patient.connectTimeoutMs = patient.totalTimeoutMs = 120000;
  int calls = 0;
  HttpRequest request = Http::Get(server.Url("/json"), patient, [&](const HttpResult&) { ++calls; });
  // Waits until the server has recorded the request, so the cancel meets a transfer that is under
  // way and not one that has yet to connect.
  ASSERT_TRUE(PumpUntil([&] { return !server.RequestLines().empty(); }));
  Http::CancelAll();
  // A cancelled request also completes through the queue, so it still has to be pumped.
  ASSERT_TRUE(PumpUntil([&] { return request.IsDone(); }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(request.Result().ok);
  EXPECT_EQ(request.Result().error, HttpError::kCancelled) << request.Result().message;

  // Later transfers are not touched by an earlier cancel.
  LoopbackServer next({{HttpReply(200, "{}")}});
  // A new server is needed, since the first one had a single reply in its script.
  HttpRequest after = Http::Get(next.Url());
  ASSERT_TRUE(PumpUntil([&] { return after.IsDone(); }));
  EXPECT_TRUE(after.Result().ok) << after.Result().message;
}

}  // namespace
}  // namespace wobble
