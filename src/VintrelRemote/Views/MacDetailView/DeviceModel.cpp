/*
 * Turns what the session holds into maps that QML can draw. watch() routes the session's signals
 * into the one `changed` signal, QML then reads cards() again, and cards() rebuilds all four cards
 * from the rows DeviceRules returns. Nothing is cached here, so a new fact on a card also needs
 * its signal in watch(), or the card keeps its old text.
 */
#include "DeviceModel.h"

#include "DeviceRules.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

// Title and icon are read as Latin-1, so keep them to plain literals; the row texts go through
// qtext instead. A row without a dot gets an empty string, so the key is present in every row.
QVariantMap card(const char* title, const char* icon, const std::vector<DeviceRules::Row>& rows) {
    QVariantList list;
    for (const auto& row : rows)
        list.append(QVariantMap{{QStringLiteral("label"), qtext(row.label)},
                                {QStringLiteral("value"), qtext(row.value)},
                                {QStringLiteral("mono"), row.mono},
                                {QStringLiteral("dot"), row.dot ? qtext(std::string(roleName(*row.dot))) : QString()}});
    return {{QStringLiteral("title"), QString::fromLatin1(title)},
            {QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("rows"), list}};
}

}  // namespace

void DeviceModel::watch(MacSession& session) {
    // The braced list compiles only while all these signals have the same pointer type; one with
    // arguments needs its own connect.
    for (auto signal : {&MacSession::macChanged, &MacSession::statusChanged, &MacSession::capabilitiesChanged,
                        &MacSession::topologyChanged, &MacSession::vitalsChanged, &MacSession::gpuChanged,
                        &MacSession::routeChanged, &MacSession::latencyChanged, &MacSession::lastSeenChanged})
        connect(&session, signal, this, &SessionView::changed);
}

void DeviceModel::attached() {
    MacSession* mac = session();
    if (mac && DeviceRules::needsGPU(mac->gpu().value(), mac->supports(Operation::gpu))) mac->loadGPU();
}

QVariantList DeviceModel::cards() const {
    const MacSession* mac = session();
    if (!mac || !console()) return {};
    // One reading of the clock serves both the uptime and the last-seen row, so they agree.
    const Date now = console()->clock().now();
    const auto& capabilities = mac->capabilities();
    DeviceRules::Connection connection{.status = mac->status(),
                                       .route = mac->route(),
                                       .latency = mac->latency(),
                                       .actionsAllowed = mac->actionsAllowed(),
                                       .agentVersion = capabilities ? std::optional(capabilities->agentVersion)
                                                                    : std::nullopt,
                                       .lastSeen = mac->lastSeen()};
    return {card("System", "desktopcomputer", DeviceRules::systemRows(capabilities, now)),
            card("Hardware", "cpu", DeviceRules::hardwareRows(mac->topology(), mac->vitals(), mac->gpu().value())),
            card("Connection", "lock.shield", DeviceRules::connectionRows(connection, mac->mac(), now)),
            card("Account", "key", DeviceRules::pairingRows(mac->mac(), capabilities))};
}

}  // namespace vintrel
