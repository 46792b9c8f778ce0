/*
 * Turns the session's Bluetooth load into plain values for QML to bind to. Nothing is cached here:
 * the getters read the session afresh and leave the wording to the functions in panels. A change
 * in the session arrives through the connection made in follow() and goes out as contentChanged,
 * which makes the bindings read again; reload() only asks the session to load. Without a report,
 * the getters that describe one return empty values.
 */
#include "VintrelRemote/Views/PanelsView/BluetoothPanelModel.h"

#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/PanelsView/BluetoothPanelRules.h"
#include "VintrelRemote/Views/PanelsView/PanelLooks.h"

namespace vintrel {

using panels::qtext;

namespace {
const std::optional<BluetoothReport>& reportOf(const MacSession* session) {
    // Static because the function returns a reference: a local empty optional would be gone before
    // the caller could read it.
    static const std::optional<BluetoothReport> none;
    return session ? session->bluetooth().value() : none;
}
}  // namespace

void BluetoothPanelModel::follow(MacSession* session) {
    // The text of updated depends on the same load, so it is announced along with the content. The
    // unique connection keeps a second call of follow() from doubling the signal.
    connect(this, &BluetoothPanelModel::contentChanged, this, &PanelHost::updatedChanged, Qt::UniqueConnection);
    if (session) connect(session, &MacSession::bluetoothChanged, this, &BluetoothPanelModel::contentChanged);
    // Sent for a null session too, so the bindings drop what the previous session showed.
    emit contentChanged();
}

QString BluetoothPanelModel::loadLook() const { return panels::loadLookOf(session(), &MacSession::bluetooth); }

QString BluetoothPanelModel::loadError() const { return panels::loadErrorOf(session(), &MacSession::bluetooth); }

bool BluetoothPanelModel::loading() const {
    const auto* s = session();
    return s && s->bluetooth().kind() == MacSession::BluetoothLoad::Kind::loading;
}

QString BluetoothPanelModel::updated() const {
    const auto* s = session();
    return s ? qtext(panels::updatedText(s->bluetooth().at(), now()).value_or("")) : QString();
}

bool BluetoothPanelModel::hasReport() const { return reportOf(session()).has_value(); }

QVariantMap BluetoothPanelModel::headline() const {
    const auto& report = reportOf(session());
    const auto text = report ? panels::lowBatteryHeadline(*report) : std::nullopt;
    return text ? panels::headlineLook(panels::Tone::warning, *text, {}) : QVariantMap();
}

QString BluetoothPanelModel::connectedNote() const {
    const auto& report = reportOf(session());
    return report ? qtext(panels::connectedNote(*report)) : QString();
}

QVariantList BluetoothPanelModel::rows() const {
    const auto& report = reportOf(session());
    QVariantList list;
    if (!report) return list;
    for (const auto& row : panels::connectedRows(*report))
        list.append(QVariantMap{{"id", qtext(row.id)},
                                {"label", qtext(row.label)},
                                {"battery", qtext(row.battery)},
                                {"low", row.warningDot}});
    return list;
}

QString BluetoothPanelModel::pairedLine() const {
    const auto& report = reportOf(session());
    return report ? qtext(panels::pairedLine(*report).value_or("")) : QString();
}

void BluetoothPanelModel::reload() {
    if (auto* s = session()) s->loadBluetooth();
}

}  // namespace vintrel
