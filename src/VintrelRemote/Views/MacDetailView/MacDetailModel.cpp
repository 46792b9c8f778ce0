/*
 * Turns one Mac's session and the console's state into the text, flags and maps that the page's
 * header, tab bar and banner bind to. The getters keep no copies: they compute from session() and
 * console() at each read, and the signals wired in watch() and attached() are passed on as
 * changed, which makes QML read them again. The one piece of state held here is focused_, the
 * session last told that it has the focus. Setters and actions write to the console or the
 * session, and the result comes back through those same signals.
 */
#include "MacDetailModel.h"

#include "DetailRules.h"
#include "VintrelCore/System/UptimeText.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/OfflineNotice.h"

namespace vintrel {

namespace {

// Parallel to allDetailTabs: tabs() uses one index for both, so a symbol's place here must match
// its tab's place there. A tab added there without a symbol here would read past the end of this
// array.
const char* const tabSymbols[] = {"gauge.with.dots.needle.33percent", "chart.xyaxis.line", "eye", "info.circle",
                                  "slider.horizontal.3"};

}  // namespace

// focused_ is a QPointer, so a session destroyed before this model reads as null here and is left
// alone.
MacDetailModel::~MacDetailModel() {
    if (focused_) focused_->setFocused(false);
}

void MacDetailModel::watch(MacSession& session) {
    // The braced list deduces a single element type, so the signals in it must share one
    // signature; a signal with other parameters needs its own connect. Nothing is disconnected
    // here, because attach() has already cut the links to the previous session.
    for (auto signal : {&MacSession::macChanged, &MacSession::statusChanged, &MacSession::capabilitiesChanged,
                        &MacSession::vitalsChanged, &MacSession::actionMessageChanged, &MacSession::routeChanged,
                        &MacSession::latencyChanged})
        connect(&session, signal, this, &SessionView::changed);
}

void MacDetailModel::attached() {
    // session() is already the new one at this point, so the old one is reachable only through
    // focused_. Letting go comes first because both can be the same session: the other order would
    // leave it unfocused.
    if (focused_) focused_->setFocused(false);
    focused_ = session();
    if (focused_) focused_->setFocused(true);
    if (console()) {
        // This runs again for a new Mac on the same console. Without the disconnect the
        // connections would add up, and after three Macs one tab change would emit changed three
        // times.
        console()->disconnect(this);
        connect(console(), &ConsoleModel::detailTabChanged, this, &SessionView::changed);
    }
}

QString MacDetailModel::name() const { return session() ? qtext(session()->mac().name()) : QString(); }

QString MacDetailModel::symbol() const {
    if (!session()) return QStringLiteral("desktopcomputer");
    // Capabilities are optional; without them the symbol is chosen from no model identifier at
    // all.
    const auto& capabilities = session()->capabilities();
    return qtext(ModelName::symbol(capabilities ? capabilities->device.modelIdentifier : std::nullopt));
}

QString MacDetailModel::statusKind() const {
    return session() ? qtext(std::string(statusKindName(session()->status().kind))) : QStringLiteral("offline");
}

QString MacDetailModel::statusReason() const {
    if (!session() || !session()->status().reason) return {};
    return qtext(*session()->status().reason);
}

// A route counts only while the session is online, so one still held by an offline session gives
// an empty name. routePill() has no such check and passes on whatever route and latency the
// session holds.
QString MacDetailModel::routeName() const {
    if (!session() || !online() || !session()->route()) return {};
    return qtext(std::string(rawValue(*session()->route())));
}

bool MacDetailModel::online() const { return session() && session()->status().isOnline(); }
bool MacDetailModel::paused() const { return session() && session()->isPaused(); }

QVariantMap MacDetailModel::routePill() const {
    if (!session()) return {};
    const auto pill = DetailRules::routePill(session()->route(), session()->latency());
    return {{QStringLiteral("text"), qtext(pill.text)},
            {QStringLiteral("role"), qtext(pill.role)},
            {QStringLiteral("help"), qtext(pill.help)}};
}

// The text depends on the console's clock as well as the session, so both are needed. Passing time
// alone doesn't refresh it: QML reads it again at the next changed.
QString MacDetailModel::subtitle() const {
    return session() && console() ? qtext(session()->subtitle(console()->clock().now())) : QString();
}

QString MacDetailModel::uptimeText() const {
    if (!session() || !console()) return {};
    const auto seconds = DetailRules::uptime(session()->capabilities(), session()->status(), console()->clock().now());
    // No known uptime gives an empty string rather than "Up" with nothing after it.
    return seconds ? qtext("Up " + UptimeText::label(*seconds)) : QString();
}

QString MacDetailModel::sshHelp() const { return qtext(DetailRules::sshHelp(name().toStdString())); }
QString MacDetailModel::tunnelsHelp() const { return qtext(DetailRules::tunnelsHelp(name().toStdString())); }

QVariantList MacDetailModel::chips() const {
    QVariantList list;
    if (!session()) return list;
    for (const auto& chip : DetailRules::chips(session()->vitals(), session()->supports(Operation::gpu), online()))
        list.append(QVariantMap{{QStringLiteral("label"), qtext(chip.label)},
                                {QStringLiteral("fraction"), optionalValue(chip.fraction)}});
    return list;
}

// Declared CONSTANT, so QML has no signal to read it again; the list must not come to depend on
// the session or the console.
QVariantList MacDetailModel::tabs() const {
    QVariantList list;
    for (std::size_t i = 0; i < allDetailTabs.size(); ++i)
        list.append(QVariantMap{{QStringLiteral("title"), qtext(std::string(rawValue(allDetailTabs[i])))},
                                {QStringLiteral("symbol"), QString::fromLatin1(tabSymbols[i])}});
    return list;
}

QString MacDetailModel::tab() const {
    return qtext(std::string(rawValue(console() ? console()->detailTab() : DetailTab::dashboard)));
}

void MacDetailModel::setTab(const QString& tab) {
    if (!console()) return;
    // A text that names no tab is ignored. Nothing is emitted here, since the tab belongs to the
    // console and its detailTabChanged signal is already tied to changed.
    if (auto chosen = fromRawValue<DetailTab>(tab.toStdString())) console()->setDetailTab(*chosen);
}

bool MacDetailModel::liveVisible() const {
    return session() && console() && DetailRules::showsLiveIndicator(console()->detailTab(), session()->status());
}

QString MacDetailModel::liveText() const {
    return qtext(DetailRules::liveLabel(console() ? std::optional(console()->refreshInterval()) : std::nullopt));
}

bool MacDetailModel::hasBanner() const { return session() && session()->actionMessage().has_value(); }
// hasBanner() covers both a null session and an empty message, so it has to be tested before
// either is dereferenced.
QString MacDetailModel::bannerText() const { return hasBanner() ? qtext(session()->actionMessage()->text) : QString(); }
bool MacDetailModel::bannerIsError() const { return hasBanner() && session()->actionMessage()->isError; }

QVariantMap MacDetailModel::notice() const { return offlineNoticeMap(session()); }

bool MacDetailModel::hasVitals() const { return session() && session()->vitals().has_value(); }

void MacDetailModel::dismissBanner() {
    if (session()) session()->setActionMessage(std::nullopt);
}

void MacDetailModel::connectNow() { offlineNoticeAction(session()); }

void MacDetailModel::openVesk(const QString& kind) {
    if (!console()) return;
    // An unknown kind leaves the console's chosen panel as it was, but the tab below still opens.
    if (auto vesk = fromRawValue<VeskKind>(kind.toStdString())) console()->setVesk(*vesk);
    console()->setDetailTab(DetailTab::vesks);
}

}  // namespace vintrel
