#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/PaletteView/PaletteEntries.h"

namespace vintrel {

// What the palette reads of the console right now.
PaletteInput paletteInput(ConsoleModel& console);

// The command palette's list while it is shown: the entries for the typed
// text, rebuilt once per turn of the event loop when anything they show
// changes, the highlighted row, and running an entry.
class PaletteModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textChanged)

public:
    static constexpr int rebuildDelayMilliseconds = 150;

    enum Role { entryIDRole = Qt::UserRole + 1, iconRole, titleRole, detailRole, headingRole, firstHeadingRole, highlightedRole };

    explicit PaletteModel(QObject* parent = nullptr);

    ConsoleModel* console() const { return console_; }
    void setConsole(ConsoleModel* console);
    QString text() const { return text_; }
    void setText(const QString& text);
    int highlighted() const { return highlighted_; }
    int count() const { return static_cast<int>(entries_.size()); }
    QString emptyText() const;

    Q_INVOKABLE void up() { move(-1); }
    Q_INVOKABLE void down() { move(1); }
    // Return: closes the palette and runs the highlighted entry when it is
    // still in the list; otherwise nothing happens and the palette stays.
    Q_INVOKABLE bool runHighlighted();
    // A click on a row: closes the palette and runs that row's entry.
    Q_INVOKABLE void run(int row);
    // Escape or the backdrop.
    Q_INVOKABLE void close();

    const std::vector<PaletteEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void consoleChanged();
    void textChanged();
    void highlightedChanged();
    void entriesChanged();

private:
    void move(int step);
    void setHighlighted(int highlighted);
    void rebuildSoon();
    void rebuild();
    void follow();
    void perform(const PaletteEntry& entry);

    QPointer<ConsoleModel> console_;
    std::vector<QMetaObject::Connection> connections_;
    QString text_;
    int highlighted_ = 0;
    bool rebuildQueued_ = false;
    std::vector<PaletteEntry> entries_;
};

}  // namespace vintrel
