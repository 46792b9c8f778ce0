#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <map>
#include <string>
#include <vector>

#include "VintrelRemote/Views/Theme/KeyedRows.h"

namespace vintrel {
namespace {

// Rows "key=text" become maps of an address and a text.
QVariantList rowsOf(const std::vector<std::string>& rows) {
    QVariantList list;
    for (const std::string& row : rows) {
        const auto cut = row.find('=');
        list.append(QVariantMap{{QStringLiteral("address"), QString::fromStdString(row.substr(0, cut))},
                                {QStringLiteral("text"), QString::fromStdString(cut == std::string::npos ? "" : row.substr(cut + 1))}});
    }
    return list;
}

std::vector<std::string> shown(const KeyedRows& model) {
    std::vector<std::string> rows;
    for (int index = 0; index < model.count(); ++index) {
        const QVariantMap row = model.get(index);
        const std::string text = row.value(QStringLiteral("text")).toString().toStdString();
        rows.push_back(row.value(QStringLiteral("address")).toString().toStdString() + (text.empty() ? "" : "=" + text));
    }
    return rows;
}

TEST(KeyedRows, EveryKeyThatStaysKeepsItsRowWhereverItMoves) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after;
        int made;  // rows inserted
    };
    const Case cases[] = {
        {"a new answer in one row", {"a", "b", "c"}, {"a", "b=answered", "c"}, 0},
        {"one more at the end", {"a", "b"}, {"a", "b", "c"}, 1},
        {"the first goes", {"a", "b", "c"}, {"b", "c"}, 0},
        {"reversed", {"a", "b", "c"}, {"c", "b", "a"}, 0},
        {"replaced by others", {"a", "b"}, {"x", "y", "z"}, 3},
        {"emptied", {"a", "b"}, {}, 0},
        {"from nothing", {}, {"a", "b"}, 2},
        {"one moved between new ones", {"a", "b", "c"}, {"x", "c", "y", "a=changed"}, 2},
        {"a key twice", {"a", "a", "b"}, {"b", "a"}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        KeyedRows model(QStringLiteral("address"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.replace(rowsOf(test.before));
        std::map<std::string, QPersistentModelIndex> held;
        for (int index = 0; index < model.count(); ++index) {
            held.emplace(model.get(index).value(QStringLiteral("address")).toString().toStdString(), model.index(index));
        }
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.replace(rowsOf(test.after));
        EXPECT_EQ(shown(model), test.after);
        int made = 0;
        for (const auto& arguments : inserted) made += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
        EXPECT_EQ(made, test.made);
        // What QML drew for a row follows it: the row it held still has its key.
        for (const auto& [key, index] : held) {
            if (!index.isValid()) continue;
            EXPECT_EQ(model.get(index.row()).value(QStringLiteral("address")).toString().toStdString(), key);
        }
        for (const std::string& row : test.after) {
            const std::string key = row.substr(0, row.find('='));
            if (held.contains(key)) {
                EXPECT_TRUE(held.at(key).isValid()) << key << " kept its row";
            }
        }
    }
}

}  // namespace
}  // namespace vintrel
