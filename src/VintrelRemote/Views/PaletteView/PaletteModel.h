#pragma once

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/PaletteView/PaletteEntries.h"
#include "VintrelRemote/Views/Theme/KeyedRows.h"

namespace vintrel {

// What the palette reads of the console right now.
PaletteInput paletteInput(ConsoleModel& console);

// One listed entry, keyed by its id, with the section heading it opens.
struct PaletteRowEntry {
    QString key;
    PaletteEntry entry;
    QString heading;  // the section's name in capitals on its first row, else empty
    bool first = false;
    friend bool operator==(const PaletteRowEntry&, const PaletteRowEntry&) = default;
};

// The command palette's list while it is shown: the entries for the typed
// text, gathered for a moment after anything they show changes and then
// updated row by row, so the list holds still under the user's eyes and the
// highlight stays on its entry; running an entry.
class PaletteModel : public KeyedRows<PaletteRowEntry> {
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
    int count() const { return static_cast<int>(rows().size()); }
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
    // `inPlace`: the same search with newer readings, row by row; else a new list.
    void rebuild(bool inPlace = false);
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
