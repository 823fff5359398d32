// The menu's and the review prompt's outside links: an unset one has no button and opens nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/url_recorder.hpp"
#include "services/outside_links.hpp"

namespace wobble {
namespace {

using OutsideLinksTest = UrlRecorderTest;

// Checks that showing a link and opening it follow the same rule, so no button appears that would
// do nothing. The fixture collects in opened what reaches the URL opener: it stays empty for an
// unset or refused link, and receives accepted links unchanged and in order.
TEST_F(OutsideLinksTest, AnUnsetLinkIsHiddenAndOpensNothingQuietly) {
  EXPECT_FALSE(LinkShown(""));
  EXPECT_FALSE(OpenOutsideLink(""));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(Logger::Captured().empty()) << "no link is a choice, not a fault";
}

TEST_F(OutsideLinksTest, AMisconfiguredLinkIsHiddenAndRefused) {
  // Plain http, a blank and a link without a scheme. The blank is not empty, so it counts as a
  // wrong link, not an unset one.
  for (const char* link : {"http://wobbleparty.example/games", " ", "wobbleparty.example/games"}) {
    EXPECT_FALSE(LinkShown(link)) << link;
    EXPECT_FALSE(OpenOutsideLink(link)) << link;
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(OutsideLinksTest, TheShippedLinksAreShownAndOpenedAsSet) {
  const Settings& s = Settings::Get();
  // Includes a market and a mail link, so the rule must accept more than web addresses.
  const std::vector<std::string> links = {
      s.moreGamesLink,
      s.privacyPolicyLink,
      s.termsOfUseLink,
      s.facebookPageLink,
      s.instagramPageLink,
      s.storeReviewLinkIos,
      "market://details?id=" + s.applicationIdentifier,
      Url::MailTo(s.supportEmail, "Wobble Party", "4 stars."),
  };
  for (const std::string& link : links) {
    EXPECT_TRUE(LinkShown(link)) << link;
    EXPECT_TRUE(OpenOutsideLink(link)) << link;
  }
  EXPECT_EQ(opened, links);
}

}  // namespace
}  // namespace wobble
