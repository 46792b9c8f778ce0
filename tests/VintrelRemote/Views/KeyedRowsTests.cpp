#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "VintrelRemote/Views/Theme/KeyedRows.h"

namespace vintrel {
namespace {

struct Named {
    QString key;
    QString value;
    friend bool operator==(const Named&, const Named&) = default;
};

class NamedRows : public KeyedRows<Named> {
public:
    using KeyedRows::KeyedRows;
    QVariant data(const QModelIndex& index, int role) const override {
        const Named* row = rowAt(index);
        return row && role == Qt::DisplayRole ? QVariant(row->value) : QVariant();
    }
};

// "a1 b1" is the rows a and b with the values 1.
std::vector<Named> rowsOf(const std::string& text) {
    std::vector<Named> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        rows.push_back({QString::fromStdString(text.substr(at, 1)), QString::fromStdString(text.substr(at + 1, end - at - 1))});
        at = end + 1;
    }
    return rows;
}

std::string textOf(const std::vector<Named>& rows) {
    std::string text;
    for (const Named& row : rows) text += (text.empty() ? "" : " ") + (row.key + row.value).toStdString();
    return text;
}

// Every row that stays keeps its place in the model's eyes (a persistent
// index follows it, as a view's delegate does), a row that goes is gone, and
// only rows whose fields changed are told of it.
TEST(KeyedRows, RowsKeepTheirIdentityThroughAnyNewList) {
    struct Case {
        const char* before;
        const char* after;
        const char* shown;
        std::vector<std::string> changed;  // keys told of a change
    };
    const Case cases[] = {
        {"a1 b1 c1", "a1 b2 c1", "a1 b2 c1", {"b"}},
        {"a1 b1 c1", "c1 a1 b1", "c1 a1 b1", {}},              // re-sorted: moved, not remade
        {"a1 b1 c1", "x1 a1 b1", "x1 a1 b1", {}},              // a new row on top, the oldest gone
        {"a1 b1 c1 d1", "d2 b1", "d2 b1", {"d"}},
        {"a1 b1", "", "", {}},
        {"", "a1 b1", "a1 b1", {}},
        {"a1 b1", "c1 d1", "c1 d1", {}},
        {"a1 b1", "b2 b3 a1", "b2 a1", {"b"}},                 // a key given twice keeps its first row
        {"a1 b1 c1 d1 e1", "e1 d2 c1 b1 a1", "e1 d2 c1 b1 a1", {"d"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.before) + " -> " + test.after);
        NamedRows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.replace(rowsOf(test.before));
        std::map<QString, QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(); ++row) held[model.rows()[std::size_t(row)].key] = model.index(row);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        std::vector<std::string> changed;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& first, const QModelIndex& last) {
            for (int row = first.row(); row <= last.row(); ++row) changed.push_back(model.rows()[std::size_t(row)].key.toStdString());
        });

        model.replace(rowsOf(test.after));
        EXPECT_EQ(textOf(model.rows()), test.shown);
        EXPECT_EQ(changed, test.changed);
        EXPECT_EQ(resets.count(), 0);
        for (const auto& [key, index] : held) {
            const auto kept = std::find_if(model.rows().begin(), model.rows().end(), [&](const Named& row) { return row.key == key; });
            if (kept == model.rows().end()) {
                EXPECT_FALSE(index.isValid()) << key.toStdString();
                continue;
            }
            ASSERT_TRUE(index.isValid()) << key.toStdString();
            EXPECT_EQ(index.row(), kept - model.rows().begin()) << key.toStdString();
        }
    }
}

}  // namespace
}  // namespace vintrel
