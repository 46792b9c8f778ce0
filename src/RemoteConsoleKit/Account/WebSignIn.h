#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vintrel {

namespace Base64URL {
// RFC 4648 section 5 without padding: 32 bytes give 43 characters.
std::string encode(std::span<const std::uint8_t> bytes);
}  // namespace Base64URL

// The browser sign-in of one attempt (a proof-key code exchange with the
// S256 method): the secret verifier stays here until the code exchange; only
// its challenge goes into the address the browser opens.
struct WebSignIn {
    static constexpr std::string_view callbackScheme = "vintrelremote";
    // The account web site; a deployment setting.
    static constexpr std::string_view builtInAccountAddress = "https://account.vintrel.app/account/";

    std::string verifier;
    std::string challenge;

    // A fresh attempt (32 random bytes), or one with the given verifier.
    explicit WebSignIn(std::optional<std::string> verifier = std::nullopt);

    // The account site: a usable override as it is; else the built-in
    // address, asking for the staging site when the service address
    // contains "staging".
    static QUrl accountURL(std::string_view apiBaseURL, const std::optional<QString>& override);
    // The site's connect page for this attempt.
    QUrl connectURL(const QUrl& account, const QString& deviceName, bool creating) const;
    // The one-time code of a sign-in callback address, or nothing.
    static std::optional<std::string> code(const QString& address);
};

}  // namespace vintrel
