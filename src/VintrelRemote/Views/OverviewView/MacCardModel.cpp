/*
 * Resolves a console and a Base64 id to one session and turns what that session holds into
 * finished texts, colours and values for QML. Both setters go through attach, which moves the
 * signal connections to the session found and has the look rebuilt. Later session and palette
 * changes only request a rebuild through rebuildSoon_. A rebuild makes a whole new look with the
 * static lookOf, compares it with the stored one part by part, stores it, and then emits the
 * signals of the parts that differ.
 */
#include "MacCardModel.h"

#include <tuple>

#include "OverviewRules.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

// An absent reading becomes an invalid QVariant, which stays distinct from a real 0.
QVariant fractionValue(std::optional<double> fraction) { return fraction ? QVariant(*fraction) : QVariant(); }

QString statusKindText(const SessionStatus& status) {
    switch (status.kind) {
        case SessionStatus::Kind::online: return QStringLiteral("online");
        case SessionStatus::Kind::connecting: return QStringLiteral("connecting");
        case SessionStatus::Kind::offline: return QStringLiteral("offline");
    }
    // Reached only by a value outside the enumerators. Without a default case, the compiler can
    // warn when a new kind is left out above.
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

// console_ is stored before attach because attach looks the session up in it. A null console is
// accepted and leaves the card with the default look.
void MacCardModel::setConsole(ConsoleModel* console) {
    if (console == console_) return;
    console_ = console;
    attach();
    emit consoleChanged();
}

// The id and the console may be set in either order: until both are there, attach finds no
// session, and the second setter attaches again.
void MacCardModel::setMacID(const QString& macID) {
    if (macID == macID_) return;
    macID_ = macID;
    attach();
    emit macIDChanged();
}

void MacCardModel::attach() {
    // Cuts only the connections from this session to this card, so other listeners of the session
    // keep theirs. Without it, a card given another Mac would still be rebuilt by the former one.
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = nullptr;
    if (console_) {
        const auto id = base64::decode(macID_.toStdString());
        // An id that isn't valid Base64 is treated like one the console doesn't hold: both end as
        // end() and leave session_ null.
        const auto found = id ? console_->sessions().find(*id) : console_->sessions().end();
        if (found != console_->sessions().end()) session_ = found->second;
    }
    if (session_) {
        // The list can hold these five because they share one member pointer type; a signal with
        // other parameters needs a connect of its own.
        for (auto signal : {&MacSession::macChanged, &MacSession::statusChanged, &MacSession::vitalsChanged,
                            &MacSession::capabilitiesChanged, &MacSession::historyChanged}) {
            connect(session_, signal, this, [this] { rebuildSoon_.request(); });
        }
    }
    // Also needed when no session was found: the rebuild then yields the default look, so the
    // former Mac's values don't stay on the card.
    rebuildSoon_.runNow();
}

void MacCardModel::rebuild() {
    // Both pointers are QPointers, so a session or console destroyed in the meantime reads as null
    // here and gives an empty card.
    MacCardLook look = session_ && console_ ? lookOf(*session_, console_->clock().now().secondsSince2001) : MacCardLook();
    // The three comparisons and the trail check below must together cover each field of
    // MacCardLook. A field left out would still be stored, but its change alone would signal
    // nothing.
    const auto sameHeader = [](const MacCardLook& a, const MacCardLook& b) {
        return std::tie(a.name, a.subtitle, a.symbol, a.statusKind, a.statusWord, a.online) ==
               std::tie(b.name, b.subtitle, b.symbol, b.statusKind, b.statusWord, b.online);
    };
    const auto sameMetrics = [](const MacCardLook& a, const MacCardLook& b) {
        return std::tie(a.cpu, a.memory, a.disk, a.trailColor) == std::tie(b.cpu, b.memory, b.disk, b.trailColor);
    };
    const auto sameFooter = [](const MacCardLook& a, const MacCardLook& b) {
        return std::tie(a.footer, a.footerIssue, a.footerColor, a.showRates, a.rateIn, a.rateOut) ==
               std::tie(b.footer, b.footerIssue, b.footerColor, b.showRates, b.rateIn, b.rateOut);
    };
    // The differences are taken before the move, since afterwards `look` is spent and the old
    // values are gone. For instance, a CPU reading going from 0.41 to 0.42 with the same colour
    // sets `metrics` and leaves `header` false.
    const bool header = !sameHeader(look, look_);
    const bool metrics = !sameMetrics(look, look_);
    const bool trail = look.trail != look_.trail;
    const bool footer = !sameFooter(look, look_);
    look_ = std::move(look);
    // Emitted only after look_ is replaced, so a handler of one signal already reads the new
    // values of every part.
    if (header) emit headerChanged();
    if (metrics) emit metricsChanged();
    if (trail) emit trailChanged();
    if (footer) emit footerChanged();
}

QStringList MacCardModel::metricLabels() {
    static const QStringList labels{QString::fromLatin1(cardMetricLabels[0]), QString::fromLatin1(cardMetricLabels[1]),
                                    QString::fromLatin1(cardMetricLabels[2])};
    return labels;
}

MacCardLook MacCardModel::lookOf(const MacSession& session, double now) {
    const Theme& theme = *Theme::shared();
    const SessionStatus& status = session.status();
    const auto& vitals = session.vitals();
    const auto& capabilities = session.capabilities();
    // Either level may be missing, the vitals or the reading within them; both cases give nullopt
    // and later an invalid value for QML.
    const std::optional<double> cpu = vitals && vitals->cpu ? std::optional(vitals->cpu->total) : std::nullopt;
    const std::optional<double> memory = vitals && vitals->memory ? std::optional(vitals->memory->fraction) : std::nullopt;
    const std::optional<double> disk = vitals && vitals->disk ? std::optional(vitals->disk->usedFraction()) : std::nullopt;
    const std::optional<double> uptime = capabilities ? capabilities->device.uptime(Date{now}) : std::nullopt;
    const CardFooter footer = cardFooter(status, vitals ? vitals->issue() : std::nullopt, uptime);
    // Also guards the dereferences of vitals->network below: the rate texts are built only when
    // this is true and are empty strings otherwise.
    const bool rates = status.isOnline() && vitals && vitals->network;
    const std::optional<std::string> model = capabilities ? capabilities->device.modelIdentifier : std::nullopt;
    // Designated initializers must follow the order in which MacCardLook declares its fields.
    // statusWord is called with its namespace because the plain name would find this class's own
    // getter.
    return {.name = QString::fromStdString(session.mac().name()),
            .subtitle = QString::fromStdString(session.subtitle(Date{now})),
            .symbol = QString::fromStdString(ModelName::symbol(model)),
            .statusKind = statusKindText(status),
            .statusWord = QString::fromStdString(vintrel::statusWord(status)),
            .online = status.isOnline(),
            .cpu = fractionValue(cpu),
            .memory = fractionValue(memory),
            .disk = fractionValue(disk),
            .trailColor = theme.color(levelRole(cpu)),
            .trail = numberList(session.cpuTrail()),
            .footer = QString::fromStdString(footer.text),
            .footerIssue = footer.issue,
            .footerColor = theme.color(footer.issue ? PaletteRole::warning : PaletteRole::textSecondary),
            .showRates = rates,
            .rateIn = rates ? QString::fromStdString(rateText(vitals->network->inBytesPerSecond())) : QString(),
            .rateOut = rates ? QString::fromStdString(rateText(vitals->network->outBytesPerSecond())) : QString()};
}

// Defined here and not in the header, which only declares ConsoleModel: converting the QPointer
// needs the complete type.
ConsoleModel* MacCardModel::console() const { return console_; }

}  // namespace vintrel
