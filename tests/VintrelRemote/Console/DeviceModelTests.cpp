#include <gtest/gtest.h>

#include "ConsoleHarness.h"
#include "RemoteProtocol/Messages/Operation.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/MacDetailView/DeviceModel.h"

namespace vintrel {
namespace {

// A started console with one Mac online; `operations` limits what it
// answers, and with `gpuFails` every GPU snapshot it is asked for fails.
struct DeviceHarness : ConsoleHarness {
    PairedMac studio;
    MacSession* session = nullptr;

    explicit DeviceHarness(std::optional<std::vector<Operation>> operations = std::nullopt, bool gpuFails = false) {
        studio = addAgent("Studio");
        agents.front()->config().operations = std::move(operations);
        if (gpuFails) agents.front()->config().behaviours["gpu.snapshot"].fault = testing::ReplyFault::errorReply;
        writePaired({studio});
        make();
        EXPECT_TRUE(start());
        session = &model->session(studio);
        EXPECT_TRUE(runUntil([&] { return session->status().isOnline() && session->capabilities().has_value(); }));
    }
    std::unique_ptr<DeviceModel> openTab() {
        auto tab = std::make_unique<DeviceModel>();
        tab->setConsole(model.get());
        tab->setMacID(QString::fromStdString(base64::encode(studio.id())));
        return tab;
    }
    QString value(const DeviceModel& tab, const QString& label) {
        for (const QVariant& card : tab.cards())
            for (const QVariant& row : card.toMap()[QStringLiteral("rows")].toList())
                if (row.toMap()[QStringLiteral("label")] == label) return row.toMap()[QStringLiteral("value")].toString();
        return QStringLiteral("no row");
    }
};

TEST(DeviceTab, AsksForTheGPUWhileNoneIsHeld) {
    // The readings' own GPU figure fails, so nothing but the tab can load one.
    DeviceHarness h(std::nullopt, true);
    h.runFor(3);
    ASSERT_EQ(h.session->gpu().kind(), MacSession::GPULoad::Kind::idle);
    auto tab = h.openTab();
    ASSERT_TRUE(h.runUntil([&] { return h.session->gpu().kind() == MacSession::GPULoad::Kind::failed; }));
    EXPECT_EQ(h.value(*tab, QStringLiteral("GPU")), QStringLiteral("\u2014")) << "a failure shows no error here";
    EXPECT_EQ(h.value(*tab, QStringLiteral("Status")), QStringLiteral("Online"));
    EXPECT_EQ(h.value(*tab, QStringLiteral("Bonjour name")), QStringLiteral("Studio"));
}

TEST(DeviceTab, AHeldSnapshotIsNotAskedForAgain) {
    DeviceHarness h;
    ASSERT_TRUE(h.runUntil([&] { return h.session->gpu().value().has_value(); }));
    // The readings publish their GPU figure as loaded; only a request of
    // the tab's own passes through loading.
    bool asked = false;
    // The harness's session outlives this flag; the connection goes with it.
    QObject listening;
    QObject::connect(h.session, &MacSession::gpuChanged, &listening,
                     [&] { asked = asked || h.session->gpu().kind() == MacSession::GPULoad::Kind::loading; });
    auto tab = h.openTab();
    h.runFor(2);
    tab.reset();
    auto again = h.openTab();
    h.runFor(2);
    EXPECT_FALSE(asked);
    EXPECT_NE(h.value(*again, QStringLiteral("GPU")), QStringLiteral("\u2014"));
}

TEST(DeviceTab, NeverAsksAMacThatDoesNotAnswerForTheGPU) {
    std::vector<Operation> withoutGPU;
    for (const Operation& operation : Operation::reads)
        if (operation != Operation::gpu) withoutGPU.push_back(operation);
    DeviceHarness h(withoutGPU);
    auto tab = h.openTab();
    h.runFor(2);
    EXPECT_EQ(h.session->gpu().kind(), MacSession::GPULoad::Kind::idle);
    EXPECT_EQ(h.value(*tab, QStringLiteral("GPU")), QStringLiteral("\u2014"));
    EXPECT_EQ(h.value(*tab, QStringLiteral("Requests it answers")), QString::number(withoutGPU.size()));
}

}  // namespace
}  // namespace vintrel
