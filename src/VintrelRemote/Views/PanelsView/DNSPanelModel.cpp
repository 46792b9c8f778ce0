/*
 * Turns the DNS loads the session holds into the strings, maps and lists QML reads, and passes the
 * panel's tests and retries back to the session. The getters read the session afresh on each call,
 * so QML sees new values only after a change signal. A session signal raises changed, and changed
 * in turn rebuilds the server rows from servers(). The explanations also depend on the name being
 * tested, so they have a signal of their own. The panel's own state is that name and the rows.
 */
#include "DNSPanelModel.h"

#include "DNSPanelRules.h"
#include "NetworkPanelMaps.h"
#include "PanelLoads.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

namespace {
// Null means either no session or no configuration loaded yet, and callers treat both alike. The
// pointer leads into the load the session holds, so use it at once and don't keep it across a
// reload.
const DNSConfiguration* dnsConfigurationOf(const MacSession* session) {
    if (!session || !session->dns().value()) return nullptr;
    return &*session->dns().value();
}

const DNSOverrides* dnsOverridesOf(const MacSession* session) {
    if (!session || !session->dnsOverrides().value()) return nullptr;
    return &*session->dnsOverrides().value();
}

QString dnsProbeKind(panels::ProbeLook::Kind kind) {
    switch (kind) {
    case panels::ProbeLook::Kind::running: return QStringLiteral("running");
    case panels::ProbeLook::Kind::line: return QStringLiteral("line");
    case panels::ProbeLook::Kind::nothing: break;
    }
    return QStringLiteral("nothing");
}

QVariantList dnsRowMaps(const std::vector<panels::OverrideRow>& rows) {
    QVariantList list;
    for (const auto& row : rows) list.append(QVariantMap{{"label", panels::qtext(row.label)}, {"value", panels::qtext(row.value)}});
    return list;
}
}  // namespace

// The rows follow changed whatever load raised it, so a new probe result and a new server list
// take the same path.
DNSPanelModel::DNSPanelModel(QObject* parent) : OnDemandPanelModel(parent), serverRows_(this) {
    connect(this, &PanelHost::changed, this, [this] { serverRows_.replaceWith(servers()); });
}

// New overrides raise two signals: changed for the overrides' card and explanationsChanged for the
// text about the tested name. The emit at the end makes QML read the explanations again for the
// new session, which may already hold overrides and would then send no signal.
void DNSPanelModel::followLoads(MacSession& session) {
    connect(&session, &MacSession::dnsChanged, this, &PanelHost::changed);
    connect(&session, &MacSession::dnsProbesChanged, this, &PanelHost::changed);
    connect(&session, &MacSession::dnsOverridesChanged, this, &PanelHost::changed);
    connect(&session, &MacSession::dnsOverridesChanged, this, &DNSPanelModel::explanationsChanged);
    emit explanationsChanged();
}

OnDemandStatus DNSPanelModel::status() const {
    const auto* s = session();
    return s ? onDemandStatus(s->dns()) : OnDemandStatus{};
}

// The callback answers whether this panel still exists. QPointer turns null when the object is
// destroyed, so the callback can outlive the panel without touching it.
void DNSPanelModel::opening(MacSession& session) {
    panels::openDNS(&session, [self = QPointer(this)] { return !self.isNull(); });
}

// The overrides have their own "Try again".
void DNSPanelModel::reloading(MacSession& session) { session.loadDNS(); }

QString DNSPanelModel::defaultTestName() const { return panels::qtext(defaultName); }

// An unchanged name stops here, so a text field writing back the same value sets off no further
// updates. A new name refreshes the explanations but starts no test.
void DNSPanelModel::setTestName(const QString& name) {
    if (testName_ == name) return;
    testName_ = name;
    emit testNameChanged();
    emit explanationsChanged();
}

void DNSPanelModel::retryOverrides() {
    if (auto* s = session()) s->loadDNSOverrides();
}

// canTest() is true only with a session, so session() needs no null check of its own below.
void DNSPanelModel::test(const QString& server) {
    if (!canTest()) return;
    // The name goes as typed: an empty or odd name gets the Mac's own answer.
    session()->probeDNS(server.toStdString(), testName_.toStdString());
}

// canTestAll() holds only when a configuration was found, which in turn needs a session; both
// pointers used below are therefore set.
void DNSPanelModel::testAll() {
    if (!canTestAll()) return;
    panels::testAllServers(session(), dnsConfigurationOf(session())->activeServers(), testName_.toStdString());
}

bool DNSPanelModel::hasConfiguration() const { return dnsConfigurationOf(session()) != nullptr; }

bool DNSPanelModel::canTest() const {
    const auto* s = session();
    return s && s->status().isOnline();
}

bool DNSPanelModel::canTestAll() const {
    const auto* config = dnsConfigurationOf(session());
    return config && panels::testAllEnabled(*config, canTest());
}

// The map is empty in two cases: no configuration yet, and at least one server in use. The warning
// thus waits for a loaded configuration and doesn't flash up during the first load.
QVariantMap DNSPanelModel::noServers() const {
    const auto* config = dnsConfigurationOf(session());
    if (!config || !config->activeServers().empty()) return {};
    return panelmaps::headlineMap("warning", "No DNS servers are configured", {});
}

QString DNSPanelModel::serverInterface() const {
    const auto* config = dnsConfigurationOf(session());
    if (!config) return {};
    const auto primary = config->primary();
    return primary && primary->interface ? panels::qtext(*primary->interface) : QString();
}

QVariantList DNSPanelModel::servers() const {
    const auto* s = session();
    const auto* config = dnsConfigurationOf(s);
    QVariantList list;
    if (!config) return list;
    for (const auto& server : config->activeServers()) {
        // A server with no entry among the probes is passed on as nullopt and gets the look of an
        // untested one. The session pointer is set here because the configuration was found
        // through it.
        const auto found = s->dnsProbes().find(server);
        const auto look = panels::probeLook(found == s->dnsProbes().end() ? std::nullopt : std::optional(found->second));
        list.append(QVariantMap{{"address", panels::qtext(server)},
                                {"probe", dnsProbeKind(look.kind)},
                                {"icon", panels::qtext(look.icon)},
                                {"text", panels::qtext(look.text)},
                                {"role", panels::qtext(roleName(look.role))}});
    }
    return list;
}

QVariantList DNSPanelModel::domains() const {
    const auto* config = dnsConfigurationOf(session());
    if (!config) return {};
    // domainRows() puts the search domains at index 0 exactly when there are some, and the divider
    // test relies on that. With search domains and two resolvers the dividers are false, true,
    // true; with two resolvers alone they are true, true.
    auto list = dnsRowMaps(panels::domainRows(*config));
    // A line goes above every domain resolver's row, never above the search domains.
    const bool searchFirst = !config->searchDomains().empty();
    for (qsizetype index = 0; index < list.size(); ++index) {
        // toMap() returns a copy, so the changed row has to be stored back into the list.
        auto row = list[index].toMap();
        row["divider"] = !(searchFirst && index == 0);
        list[index] = row;
    }
    return list;
}

QString DNSPanelModel::overridesLook() const {
    const auto* s = session();
    return panelmaps::sideLook(s ? &s->dnsOverrides() : nullptr);
}

QString DNSPanelModel::overridesFailure() const {
    const auto* s = session();
    const auto error = s ? s->dnsOverrides().error() : std::nullopt;
    return error ? panels::qtext(panels::overridesFailure(*error)) : QString();
}

QString DNSPanelModel::overridesNote() const {
    const auto* overrides = dnsOverridesOf(session());
    return overrides ? panels::qtext(panels::overridesNote(*overrides)) : QString();
}

// Worked out on each read for the current test name, so both a new name and new overrides must
// raise explanationsChanged.
QVariantList DNSPanelModel::explanations() const {
    const auto* overrides = dnsOverridesOf(session());
    return overrides ? panels::qtexts(overrides->explain(testName_.toStdString())) : QVariantList();
}

// The sentence appears only once overrides are loaded and both the custom hosts entries and the
// resolver files are empty. Before that the text is empty, so an unfinished load doesn't read as
// "none".
QString DNSPanelModel::noOverrides() const {
    const auto* overrides = dnsOverridesOf(session());
    if (!overrides || !overrides->customHostsEntries().empty() || !overrides->resolverFiles.empty()) return {};
    return panels::qtext(panels::noOverrides);
}

QVariantList DNSPanelModel::overrideRows() const {
    const auto* overrides = dnsOverridesOf(session());
    return overrides ? dnsRowMaps(panels::overrideRows(*overrides)) : QVariantList();
}

}  // namespace vintrel
