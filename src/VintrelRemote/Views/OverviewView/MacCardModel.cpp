#include "MacCardModel.h"

#include "OverviewRules.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

QVariant fractionValue(std::optional<double> fraction) { return fraction ? QVariant(*fraction) : QVariant(); }

QString statusKind(const SessionStatus& status) {
    switch (status.kind) {
        case SessionStatus::Kind::online: return QStringLiteral("online");
        case SessionStatus::Kind::connecting: return QStringLiteral("connecting");
        case SessionStatus::Kind::offline: return QStringLiteral("offline");
    }
    return QStringLiteral("offline");
}

}  // namespace

QVariantList numberList(const std::vector<double>& values) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (double value : values) list.append(value);
    return list;
}

MacCardModel::MacCardModel(QObject* parent) : QObject(parent), rebuildSoon_(this, [this] { rebuild(); }) {
    // The card hands QML finished colours: a new palette is a new card.
    connect(Theme::shared(), &Theme::paletteChanged, this, [this] { rebuildSoon_.request(); });
}

void MacCardModel::setConsole(ConsoleModel* console) {
    if (console == console_) return;
    console_ = console;
    attach();
    emit consoleChanged();
}

void MacCardModel::setMacID(const QString& macID) {
    if (macID == macID_) return;
    macID_ = macID;
    attach();
    emit macIDChanged();
}

void MacCardModel::attach() {
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = nullptr;
    if (console_) {
        const auto id = base64::decode(macID_.toStdString());
        const auto found = id ? console_->sessions().find(*id) : console_->sessions().end();
        if (found != console_->sessions().end()) session_ = found->second;
    }
    if (session_) {
        for (auto signal : {&MacSession::macChanged, &MacSession::statusChanged, &MacSession::vitalsChanged,
                            &MacSession::capabilitiesChanged, &MacSession::historyChanged}) {
            connect(session_, signal, this, [this] { rebuildSoon_.request(); });
        }
    }
    rebuildSoon_.runNow();
}

void MacCardModel::rebuild() {
    QVariantMap card = session_ && console_ ? lookOf(*session_, console_->clock().now().secondsSince2001) : QVariantMap();
    if (card == card_) return;
    card_ = std::move(card);
    emit cardChanged();
}

QVariantMap MacCardModel::lookOf(const MacSession& session, double now) {
    const Theme& theme = *Theme::shared();
    const SessionStatus& status = session.status();
    const auto& vitals = session.vitals();
    const auto& capabilities = session.capabilities();
    const std::optional<double> cpu = vitals && vitals->cpu ? std::optional(vitals->cpu->total) : std::nullopt;
    const std::optional<double> memory = vitals && vitals->memory ? std::optional(vitals->memory->fraction) : std::nullopt;
    const std::optional<double> disk = vitals && vitals->disk ? std::optional(vitals->disk->usedFraction()) : std::nullopt;
    const std::optional<double> uptime = capabilities ? capabilities->device.uptime(Date{now}) : std::nullopt;
    const CardFooter footer = cardFooter(status, vitals ? vitals->issue() : std::nullopt, uptime);
    const bool rates = status.isOnline() && vitals && vitals->network;
    const std::optional<std::string> model = capabilities ? capabilities->device.modelIdentifier : std::nullopt;
    static const QStringList metricLabels{QString::fromLatin1(cardMetricLabels[0]), QString::fromLatin1(cardMetricLabels[1]),
                                          QString::fromLatin1(cardMetricLabels[2])};
    return {{QStringLiteral("metricLabels"), metricLabels},
            {QStringLiteral("name"), QString::fromStdString(session.mac().name())},
            {QStringLiteral("subtitle"), QString::fromStdString(session.subtitle(Date{now}))},
            {QStringLiteral("symbol"), QString::fromStdString(ModelName::symbol(model))},
            {QStringLiteral("statusKind"), statusKind(status)},
            {QStringLiteral("statusWord"), QString::fromStdString(statusWord(status))},
            {QStringLiteral("online"), status.isOnline()},
            {QStringLiteral("cpu"), fractionValue(cpu)},
            {QStringLiteral("memory"), fractionValue(memory)},
            {QStringLiteral("disk"), fractionValue(disk)},
            {QStringLiteral("trail"), numberList(session.cpuTrail())},
            {QStringLiteral("trailColor"), theme.color(levelRole(cpu))},
            {QStringLiteral("footer"), QString::fromStdString(footer.text)},
            {QStringLiteral("footerIssue"), footer.issue},
            {QStringLiteral("footerColor"), theme.color(footer.issue ? PaletteRole::warning : PaletteRole::textSecondary)},
            {QStringLiteral("showRates"), static_cast<bool>(rates)},
            {QStringLiteral("rateIn"), rates ? QString::fromStdString(rateText(vitals->network->inBytesPerSecond())) : QString()},
            {QStringLiteral("rateOut"), rates ? QString::fromStdString(rateText(vitals->network->outBytesPerSecond())) : QString()}};
}

ConsoleModel* MacCardModel::console() const { return console_; }

}  // namespace vintrel
