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
}

TEST(CrackUrl, DefaultPortsAndPaths) {
    struct Row {
        const char* url;
        int port;
        const char* path;
    };
    const Row rows[] = {
        {"http://h", 80, "/"},   {"https://h/", 443, "/"},           {"HTTP://h/x", 80, "/x"},
        {"ftp://h/f", 21, "/f"}, {"gopher://h/", 70, "/"},           {"socks://h/", 1080, "/"},
        {"webcal://h/", 0, "/"}, {"http://h/a/../b", 80, "/a/../b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        platform::UrlParts parts;
        ASSERT_EQ(platform::CrackUrl(row.url, &parts), S_OK);
        EXPECT_EQ(parts.port, row.port);
        EXPECT_EQ(parts.path, row.path);
    }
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

TEST(ComposeUrl, LeavesOutDefaultPortsOnly) {
    platform::UrlParts parts;
    parts.scheme = "https";
    parts.host = "h";
    parts.port = 443;
    parts.path = "/dav";
    EXPECT_EQ(platform::ComposeUrl(parts), "https://h/dav");
    parts.port = 80;
    EXPECT_EQ(platform::ComposeUrl(parts), "https://h:80/dav");
    parts.has_user_info = true;
    parts.user = "u";
    EXPECT_EQ(platform::ComposeUrl(parts), "https://u@h:80/dav");
    parts.password = "p";
    parts.query = "?q";
    EXPECT_EQ(platform::ComposeUrl(parts), "https://u:p@h:80/dav?q");
}

}  // namespace
