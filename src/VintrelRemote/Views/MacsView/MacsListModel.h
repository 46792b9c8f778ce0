#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MacsListMac.h"
#include "MacsRules.h"

namespace vintrel {

class ConsoleModel;
class MacSession;
class Preferences;

// The Macs list as one flat list of rows for one ListView: per section its
// header, then the table's header row and Mac rows, the rows of grid cards,
// the compact rows or the empty-group line. Filter, sort and sections are
// worked out at most once per turn of the event loop after something they
// read changed; a reading that leaves the rows as they were only refreshes
// the rows' figures.
class MacsListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    // A Preferences, or null: the choices then live in memory.
    Q_PROPERTY(QObject* preferences READ preferences WRITE setPreferences NOTIFY preferencesChanged)
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(QString sortKey READ sortKey NOTIFY sortChanged)
    Q_PROPERTY(bool ascending READ ascending NOTIFY sortChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int gridColumns READ gridColumns NOTIFY widthChanged)
    // The table's {name, metric, network, status} widths.
    Q_PROPERTY(QVariantMap columns READ columns NOTIFY widthChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY listChanged)
    // The help text of each group header's "…" menu.
    Q_PROPERTY(QString groupMenuHelp READ groupMenuHelp CONSTANT)
    // "noMacs", "noMatch" or "list".
    Q_PROPERTY(QString content READ content NOTIFY listChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        SectionKeyRole,
        GroupIDRole,
        TitleRole,
        CountRole,
        AlertsRole,
        CollapsedRole,
        MacRole,
        MacsRole,
        LastRole,
        SpaceBeforeRole,
    };

    static constexpr const char* layoutKey = "macsLayout";
    static constexpr const char* collapsedKey = "collapsedGroups";

    explicit MacsListModel(QObject* parent = nullptr);

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    QObject* preferences() const;
    void setPreferences(QObject* preferences);
    QString layout() const;
    void setLayout(const QString& layout);
    QString sortKey() const;
    bool ascending() const { return ascending_; }
    double width() const { return width_; }
    void setWidth(double width);
    int gridColumns() const { return vintrel::gridColumns(width_); }
    QVariantMap columns() const { return columns_; }
    QString subtitle() const { return subtitle_; }
    QString groupMenuHelp() const;
    QString content() const { return content_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void clickHeader(const QString& key);
    Q_INVOKABLE void toggleSection(const QString& key);
    // The Mac's page on its dashboard.
    Q_INVOKABLE void openMac(const QString& macID);
    Q_INVOKABLE void newGroup();
    Q_INVOKABLE void addMac();
    // The header cell's title, upper case, with its arrow when it sorts.
    Q_INVOKABLE QString headerTitle(const QString& key) const;
    Q_INVOKABLE QString headerArrow(const QString& key) const;

    // Works the rows out now (tests, the benchmark, start).
    void refresh();

signals:
    void consoleChanged();
    void preferencesChanged();
    void layoutChanged();
    void sortChanged();
    void widthChanged();
    void listChanged();

private:
    struct Row {
        enum class Kind { section, tableHeader, tableRow, cards, compact, emptyGroup } kind;
        std::string sectionKey;
        std::string groupID;  // empty for the Macs in no group
        std::string title;
        std::vector<Bytes> macs;
        bool hasHeader = false;
        bool collapsed = false;
        bool last = false;
        double spaceBefore = 0;
        std::size_t online = 0;
        std::size_t total = 0;
        int alerts = 0;
        // Rows of one shape differ only in what they show: a new order of the
        // same Macs refreshes the rows in place instead of making them anew.
        bool sameShape(const Row& other) const {
            return kind == other.kind && sectionKey == other.sectionKey && collapsed == other.collapsed &&
                   last == other.last && spaceBefore == other.spaceBefore &&
                   macs.size() == other.macs.size();
        }
        bool sameContent(const Row& other) const {
            return macs == other.macs && title == other.title && online == other.online && total == other.total &&
                   alerts == other.alerts;
        }
    };

    void refreshSoon();
    void changedAll();
    // Brings each Mac's figures up to date: those that published, or all.
    void updateMacs();
    void watchSessions();
    QString stored(const char* key) const;
    void store(const char* key, const QString& value);
    MacsListMac::Values macValues(const MacSession& session) const;
    // The Mac's row object, made when a row first shows it.
    MacsListMac* macObject(const Bytes& id) const;
    MacSession* sessionOf(const Bytes& id) const;
    static QVariantMap columnsAt(double width);

    QPointer<ConsoleModel> console_;
    QPointer<Preferences> preferences_;
    QString layoutInMemory_;
    QString collapsedInMemory_;
    MacsSortKey sort_ = MacsSortKey::name;
    bool ascending_ = true;
    double width_ = 0;
    QVariantMap columns_;
    QString subtitle_;
    QString content_ = QStringLiteral("noMacs");
    std::vector<Row> rows_;
    mutable std::map<Bytes, std::unique_ptr<MacsListMac>> macs_;
    bool queued_ = false;
    // Sessions already watched, and the Macs that published since the rows
    // were last worked out: only their figures are brought up to date.
    std::set<const QObject*> watched_;
    std::set<Bytes> published_;
    // Everything changed (the console, a preference, the groups…): every row redraws.
    bool allChanged_ = true;
    // When every row last redrew, and how long the clock's texts then stand.
    std::optional<Date> textsShownAt_;
    static constexpr double textsLifetime = 10;
};

}  // namespace vintrel
