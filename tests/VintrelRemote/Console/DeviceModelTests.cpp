#include <gtest/gtest.h>

#include "ConsoleHarness.h"
#include "RemoteProtocol/Messages/Operation.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/MacDetailView/DeviceModel.h"

namespace vintrel {
namespace {

// A started console with one Mac online; `operations` limits what it answers.
struct DeviceHarness : ConsoleHarness {
    PairedMac studio;
    MacSession* session = nullptr;

    explicit DeviceHarness(std::optional<std::vector<Operation>> operations = std::nullopt) {
        studio = addAgent("Studio");
        agents.front()->config().operations = std::move(operations);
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

TEST(DeviceTab, AsksForTheGPUOnceAndNotAgainWhileOneIsHeld) {
    DeviceHarness h;
    ASSERT_FALSE(h.session->gpu().value());
    auto tab = h.openTab();
    ASSERT_TRUE(h.runUntil([&] { return h.session->gpu().value().has_value(); }));
    EXPECT_NE(h.value(*tab, QStringLiteral("GPU")), QStringLiteral("\u2014"));
    EXPECT_EQ(h.value(*tab, QStringLiteral("Status")), QStringLiteral("Online"));
    EXPECT_EQ(h.value(*tab, QStringLiteral("Bonjour name")), QStringLiteral("Studio"));
    tab.reset();

    int published = 0;
    QObject::connect(h.session, &MacSession::gpuChanged, [&] { ++published; });
    auto again = h.openTab();
    h.runFor(0.5);
    EXPECT_EQ(published, 0) << "a held snapshot is not asked for again";
    EXPECT_EQ(h.session->gpu().kind(), MacSession::GPULoad::Kind::loaded);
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
