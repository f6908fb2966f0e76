#include <gtest/gtest.h>

#include "platform/url.h"

namespace {

TEST(CrackUrl, SplitsWithoutDecoding) {
    platform::UrlParts parts;
    ASSERT_EQ(platform::CrackUrl("https://u:p%40w@Host.Example:8443/a%20b/c?x=%41#frag", &parts), S_OK);
    EXPECT_EQ(parts.scheme, "https");
    EXPECT_TRUE(parts.has_user_info);
    EXPECT_EQ(parts.user, "u");
    EXPECT_EQ(parts.password, "p%40w");
    EXPECT_EQ(parts.port, 8443);
    EXPECT_EQ(parts.path, "/a%20b/c");
    EXPECT_EQ(parts.query, "?x=%41");
    // Schemes without a known port get 0; paths are not normalised.
    ASSERT_EQ(platform::CrackUrl("webcal://h/a/../b", &parts), S_OK);
    EXPECT_EQ(parts.port, 0);
    EXPECT_EQ(parts.path, "/a/../b");
}

TEST(CrackUrl, RefusesWhatIsNotAnAbsoluteUrl) {
    for (const char* url : {"", "h/dav/", "/dav/", "://h/", "http://", "http://h:99999/", "http://h:x/"}) {
        SCOPED_TRACE(url);
        platform::UrlParts parts;
        parts.host = "untouched";
        EXPECT_EQ(platform::CrackUrl(url, &parts), E_INVALIDARG);
        EXPECT_EQ(parts.host, "untouched");
    }
}

}  // namespace
