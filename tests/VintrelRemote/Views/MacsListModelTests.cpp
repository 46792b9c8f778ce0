#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaProperty>
#include <QSignalSpy>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../Shots/DemoFleet.h"
#include "../Shots/DemoSeam.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/MacsView/MacsListModel.h"
#include "VintrelRemote/Views/RootView/RootModel.h"

namespace vintrel {
namespace {

// What a refresh tells to redraw: the rows that show another Mac than
// before, and the figures of a Mac that published; every row and every
// Mac's figures once the clock's texts are due, and after a change of
// everything.
class MacsListRedraws : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fleet_.make(5, false);
        fleet_.showReadings(root_);
        list_.setConsole(root_->console());
        list_.refresh();
    }
    MacSession& session(int index) { return *root_->console()->orderedSessions()[static_cast<std::size_t>(index)]; }
    static std::string nameOf(const QVariant& mac) {
        auto* object = qvariant_cast<QObject*>(mac);
        return object ? object->property("name").toString().toStdString() : "-";
    }
    // The Macs' names of the rows told to redraw by the next refresh, and of
    // the Macs whose shown figures it changed.
    std::set<std::string> redrawn() {
        // Every change signal of the Macs the rows now show, as their delegates watch them.
        std::vector<std::pair<std::string, std::unique_ptr<QSignalSpy>>> figures;
        for (int row = 0; row < list_.rowCount(); ++row) {
            const QVariant mac = list_.data(list_.index(row), MacsListModel::MacRole);
            auto* object = qvariant_cast<QObject*>(mac);
            if (!object) continue;
            const QMetaObject* type = object->metaObject();
            for (int index = type->propertyOffset(); index < type->propertyCount(); ++index) {
                if (!type->property(index).hasNotifySignal()) continue;
                figures.emplace_back(nameOf(mac), std::make_unique<QSignalSpy>(object, type->property(index).notifySignal()));
            }
        }
        QSignalSpy told(&list_, &QAbstractItemModel::dataChanged);
        list_.refresh();
        std::set<std::string> names;
        for (const QList<QVariant>& range : told) {
            for (int row = range[0].toModelIndex().row(); row <= range[1].toModelIndex().row(); ++row) {
                names.insert(nameOf(list_.data(list_.index(row), MacsListModel::MacRole)));
            }
        }
        for (const auto& [name, spy] : figures) {
            if (!spy->isEmpty()) names.insert(name);
        }
        return names;
    }
    void publish(int index, double cpu) {
        MacVitals vitals = session(index).vitals().value_or(MacVitals::empty(root_->console()->clock().now()));
        vitals.cpu = CPUUsage{.total = cpu, .user = cpu, .system = 0, .perCore = {}};
        DemoSeam::publishVitals(session(index), vitals);
        DemoSeam::publishStatus(session(index), SessionStatus::online());
    }

    DemoFleet fleet_;
    RootModel* root_ = nullptr;
    MacsListModel list_;
};

using Names = std::set<std::string>;

// What the filter and the sorts read of a session. A Mac that went away
// keeps its last figures, but only a Mac that is there can need attention.
using MacsListSubjects = MacsListRedraws;
TEST_F(MacsListSubjects, AnOfflineMacKeepsItsFiguresButNeedsNoAttention) {
    publish(1, 0.97);
    const FleetQuery::Subject there = session(1).querySubject(std::nullopt);
    EXPECT_TRUE(there.isOnline);
    EXPECT_TRUE(there.hasIssue);
    EXPECT_EQ(there.cpu, 0.97);

    DemoSeam::publishStatus(session(1), SessionStatus::offline());
    const FleetQuery::Subject away = session(1).querySubject(std::string("Lab"));
    EXPECT_FALSE(away.isOnline);
    EXPECT_FALSE(away.hasIssue);
    EXPECT_EQ(away.cpu, 0.97);
    EXPECT_EQ(away.name, session(1).mac().name());
    EXPECT_EQ(away.group, std::optional<std::string>("Lab"));
    EXPECT_TRUE(FleetQuery("cpu>80").matches(away));
    EXPECT_FALSE(FleetQuery("attention").matches(away));
}

TEST_F(MacsListRedraws, OnlyRowsWithSomethingNew) {
    EXPECT_EQ(redrawn(), Names{}) << "nothing published";

    const std::string third = session(2).mac().name();
    publish(2, 0.31);
    EXPECT_EQ(redrawn(), Names{third}) << "sorted by name, one reading moves no row";

    // Sorted by CPU, a reading that changes the order redraws every row that
    // now shows another Mac.
    list_.clickHeader(QStringLiteral("cpu"));
    publish(0, 0.01);
    list_.refresh();
    publish(0, 0.99);
    const Names moved = redrawn();
    EXPECT_TRUE(moved.contains(session(0).mac().name()));
    EXPECT_GE(moved.size(), 2u);

    fleet_.advance(root_, 11);
    publish(1, 0.2);
    Names every{"-"};  // the table's header
    for (int index = 0; index < 5; ++index) every.insert(session(index).mac().name());
    EXPECT_EQ(redrawn(), every) << "uptimes and \"Seen …\" texts follow the clock";
}

}  // namespace
}  // namespace vintrel
