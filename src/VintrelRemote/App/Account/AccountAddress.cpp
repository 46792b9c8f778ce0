#include "VintrelRemote/App/Account/AccountAddress.h"

#include <QHostAddress>
#include <QUrl>

#include "VintrelRemote/App/Console/ConsoleLog.h"

namespace vintrel {

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::string refusalLine(std::string_view source) {
    return "Ignored the account service address from " + std::string(source) +
           ": plain http is allowed only to this computer.";
}

}  // namespace

bool AccountAddress::keepsTokenSafe(std::string_view address) {
    const QString text = QString::fromUtf8(address.data(), qsizetype(address.size()));
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        // QUrl keeps the scheme in lower case.
        if (url.scheme() != QLatin1String("http")) return true;
        return isLoopbackHost(url.host());
    }
    // Unreadable: refused only when it says plain http.
    return !text.trimmed().startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
}

AccountAddress::Choice AccountAddress::choose(const std::optional<std::string>& environment,
                                              const std::optional<std::string>& configured, std::string_view fallback) {
    Choice choice;
    if (environment && !environment->empty()) {
        if (keepsTokenSafe(*environment)) {
            choice.address = *environment;
            return choice;
        }
        choice.refusals.push_back(refusalLine("the environment variable " + std::string(environmentVariable)));
    }
    if (configured && configured->starts_with("http")) {
        if (keepsTokenSafe(*configured)) {
            choice.address = *configured;
            return choice;
        }
        choice.refusals.push_back(refusalLine("the setting " + std::string(configuredKey)));
    }
    choice.address = std::string(fallback);
    return choice;
}

std::string AccountAddress::current(const std::optional<std::string>& configured, ConsoleLog& log) {
    std::optional<std::string> environment;
    const QByteArray name(environmentVariable.data(), qsizetype(environmentVariable.size()));
    if (qEnvironmentVariableIsSet(name.constData())) environment = qEnvironmentVariable(name.constData()).toStdString();
    Choice choice = choose(environment, configured);
    for (const std::string& line : choice.refusals) log.add(LogLevel::warning, "Account", line);
    return std::move(choice.address);
}

}  // namespace vintrel
