#include <gtest/gtest.h>

#include <QUrlQuery>

#include "RemoteConsoleKit/Account/WebSignIn.h"

namespace vintrel {
namespace {

bool isUrlSafe(const std::string& text) {
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

TEST(WebSignIn, ChallengeOfTheRfc7636Verifier) {
    // RFC 7636 appendix B.
    const WebSignIn signIn(std::string("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    EXPECT_EQ(signIn.verifier, "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(signIn.challenge, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(WebSignIn(std::string("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")).challenge, signIn.challenge);
    EXPECT_EQ(WebSignIn(std::string("not url safe: +/=")).verifier, "not url safe: +/=");
}

TEST(WebSignIn, FreshVerifiersAreUrlSafeAndDiffer) {
    const WebSignIn first;
    const WebSignIn second;
    EXPECT_EQ(first.verifier.size(), 43u);
    EXPECT_EQ(first.challenge.size(), 43u);
    EXPECT_TRUE(isUrlSafe(first.verifier));
    EXPECT_NE(first.verifier, second.verifier);
}

TEST(WebSignIn, Base64URL) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{}, ""}, {{0xFB}, "-w"}, {{0xFB, 0xFF}, "-_8"}, {{0xFB, 0xFF, 0xBF}, "-_-_"}, {{0x3E, 0x3F}, "Pj8"}};
    for (const auto& c : cases) EXPECT_EQ(Base64URL::encode(c.bytes), c.text);
}

TEST(WebSignIn, AccountAddress) {
    const QString builtIn = QString::fromLatin1(WebSignIn::builtInAccountAddress.data());
    EXPECT_EQ(QUrl(builtIn).path(), "/account/");
    EXPECT_EQ(WebSignIn::accountURL("https://api.example.com", std::nullopt), QUrl(builtIn));
    const QUrl staging = WebSignIn::accountURL("https://staging.api.example.com", std::nullopt);
    EXPECT_EQ(staging.adjusted(QUrl::RemoveQuery), QUrl(builtIn));
    EXPECT_EQ(staging.query(), "env=staging");
    EXPECT_EQ(WebSignIn::accountURL("https://Staging.example.com", std::nullopt), QUrl(builtIn));
    EXPECT_EQ(WebSignIn::accountURL("https://staging.example.com", QString("http://127.0.0.1:9/site/")),
              QUrl("http://127.0.0.1:9/site/"));
    EXPECT_EQ(WebSignIn::accountURL("https://api.example.com", QString()), QUrl(builtIn));
}

TEST(WebSignIn, ConnectAddress) {
    const WebSignIn signIn(std::string("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    const QUrl staging = WebSignIn::accountURL("https://staging.example.com", std::nullopt);
    const QUrl connect = signIn.connectURL(staging, "Anna's Mac & co+1", false);
    EXPECT_EQ(connect.path(), "/account/connect/");
    const QUrlQuery query(connect);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"env", "staging"},
        {"challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"},
        {"device", "Anna's Mac & co+1"},
        {"start", "sign-in"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[qsizetype(i)].first.toStdString(), expected[i].first);
        EXPECT_EQ(items[qsizetype(i)].second.toStdString(), expected[i].second);
    }
    EXPECT_TRUE(connect.toString(QUrl::FullyEncoded).contains("device=Anna%27s%20Mac%20%26%20co%2B1"));

    const struct {
        const char* site;
        const char* path;
    } paths[] = {{"https://x.example/account", "/account/connect/"},
                 {"https://x.example/account/", "/account/connect/"},
                 {"https://x.example", "/connect/"}};
    for (const auto& p : paths) {
        const QUrl url = signIn.connectURL(QUrl(p.site), "Mac", true);
        EXPECT_EQ(url.path(), p.path) << p.site;
        EXPECT_EQ(QUrlQuery(url).queryItemValue("start"), "create");
    }
}

TEST(WebSignIn, CallbackCodes) {
    const struct {
        const char* address;
        std::optional<std::string> code;
    } cases[] = {
        {"vintrelremote://connected?code=abc", "abc"},
        {"vintrelremote://connected/extra?state=1&code=abc", "abc"},
        {"vintrelremote://connected?code=a%20b%2Fc", "a b/c"},
        {"vintrelremote://connected?code=", std::nullopt},
        {"vintrelremote://connected?code", std::nullopt},
        {"vintrelremote://connected?code=&code=abc", std::nullopt},
        {"vintrelremote://connected?other=1", std::nullopt},
        {"vintrelremote://other?code=abc", std::nullopt},
        {"https://connected?code=abc", std::nullopt},
        {"vintrelremote://connected", std::nullopt},
        {"VINTRELREMOTE://connected?code=abc", std::nullopt},
        {"vintrelremote://Connected?code=abc", std::nullopt},
        {"vintrelremote://user@connected:80?code=abc", "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebSignIn::code(c.address), c.code) << c.address;
}

}  // namespace
}  // namespace vintrel
