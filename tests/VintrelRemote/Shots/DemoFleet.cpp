#include "DemoFleet.h"

#include <QQmlEngine>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelRemote/App/ConsoleModel.h"
#include "VintrelRemote/Views/RootView/RootModel.h"

namespace vintrel {

struct DemoFleet::Console {
    QTemporaryDir folder;
    std::unique_ptr<ConsoleModel> model;
    std::unique_ptr<RootModel> root;
};

DemoFleet::DemoFleet() = default;

DemoFleet::~DemoFleet() {
    for (auto& console : consoles_) {
        console->root.reset();
        console->model.reset();
    }
}

RootModel* DemoFleet::make(int macCount, bool grouped, bool nearby) {
    static const char* const names[] = {"Studio Mac Pro", "Render Node", "Design MacBook", "Lab Mini", "Kitchen iMac"};
    auto console = std::make_unique<Console>();
    std::vector<PairedMac> macs;
    for (int index = 0; index < std::min(macCount, 5); ++index) {
        PairedMac mac;
        mac.identity.signingKey = Bytes(32, static_cast<std::uint8_t>(index + 1));
        mac.identity.name = names[index];
        mac.serviceName = names[index];
        mac.pairedAt = Date{800000000};
        macs.push_back(mac);
    }
    ConsoleEnvironment environment;
    environment.folder = console->folder.path().toStdString();
    console->model = std::make_unique<ConsoleModel>(std::move(environment));
    ConsoleModel& model = *console->model;
    // The Macs arrive as a synced snapshot would bring them: without the
    // console's key (no secret store here) their sessions never connect.
    ConsoleSyncSnapshot snapshot = model.syncSnapshot();
    snapshot.macs = macs;
    if (grouped && macs.size() >= 4) {
        snapshot.groups = MacGroups({MacGroup("group-studio", "Studio", 0,
                                              {MacGroups::memberID(macs[0].id()), MacGroups::memberID(macs[1].id())}),
                                     MacGroup("group-lab", "Lab", 1, {MacGroups::memberID(macs[3].id())})});
    }
    model.applySynced(snapshot);
    for (const PairedMac& mac : model.paired().macs()) model.session(mac);
    if (nearby) model.setNearby({NearbyMac{"Garage Mac mini"}, NearbyMac{"Guest MacBook"}});
    console->root = std::make_unique<RootModel>(model, nullptr);
    RootModel* root = console->root.get();
    // A fleet stands for a signed-in console; none, for a newcomer's.
    root->setSignedOut(macCount == 0);
    // Handed to QML without a parent, it would be QML's to collect; the fleet
    // owns it and deletes it itself.
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    consoles_.push_back(std::move(console));
    return root;
}

ConsoleModel* DemoFleet::consoleOf(const RootModel* root) const {
    for (const auto& console : consoles_) {
        if (console->root.get() == root) return console->model.get();
    }
    return nullptr;
}

void DemoFleet::failStart(RootModel* root) {
    if (ConsoleModel* model = consoleOf(root)) model->start();
}

void DemoFleet::disconnectMac(RootModel* root, int index) {
    ConsoleModel* model = consoleOf(root);
    if (!model || index < 0 || index >= static_cast<int>(model->paired().macs().size())) return;
    model->session(model->paired().macs()[static_cast<std::size_t>(index)]).disconnect(true);
}

QString DemoFleet::macID(RootModel* root, int index) const {
    const ConsoleModel* model = consoleOf(root);
    if (!model || index < 0 || index >= static_cast<int>(model->paired().macs().size())) return {};
    return QString::fromStdString(base64::encode(model->paired().macs()[static_cast<std::size_t>(index)].id()));
}

QString DemoFleet::macsFilter(RootModel* root) const {
    const ConsoleModel* model = consoleOf(root);
    return model ? model->macsFilterText() : QString();
}

QString DemoFleet::detailTab(RootModel* root) const {
    const ConsoleModel* model = consoleOf(root);
    return model ? QString::fromUtf8(std::string(rawValue(model->detailTab())).c_str()) : QString();
}

}  // namespace vintrel
