#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>

#include "VintrelRemote/Views/PanelsView/PanelModels.h"

namespace vintrel {

struct GPUSnapshot;

// The GPU panel: the snapshot the session holds, for the GPU the user picked
// (or the first), with charts of the readings since the panel opened.
class GPUPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    // The id of the GPU picked; empty until the user picks one.
    Q_PROPERTY(QString selectedID READ selectedID WRITE setSelectedID NOTIFY contentChanged)
    Q_PROPERTY(QString loadLook READ loadLook NOTIFY contentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY contentChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY contentChanged)
    Q_PROPERTY(bool hasGPU READ hasGPU NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY contentChanged)
    // {value, title} per GPU; empty with fewer than two.
    Q_PROPERTY(QVariantList picker READ picker NOTIFY contentChanged)
    Q_PROPERTY(QString shownID READ shownID NOTIFY contentChanged)
    // {title, fraction, role, value, caption}
    Q_PROPERTY(QVariantList rings READ rings NOTIFY historyChanged)
    // {busy, ane, busySeries, measuring, aneSeries, busyLatest, aneLatest}
    Q_PROPERTY(QVariantMap history READ history NOTIFY historyChanged)
    Q_PROPERTY(QString detailsNote READ detailsNote NOTIFY contentChanged)
    Q_PROPERTY(QVariantList detailRows READ detailRows NOTIFY contentChanged)
    // {bars: [{label, fill, value, role}], waiting, aneNote}
    Q_PROPERTY(QVariantMap power READ power NOTIFY contentChanged)
    Q_PROPERTY(QString processesNote READ processesNote NOTIFY contentChanged)
    Q_PROPERTY(QVariantList processRows READ processRows NOTIFY contentChanged)
public:
    explicit GPUPanelModel(QObject* parent = nullptr);
    QString selectedID() const { return selectedID_ ? QString::fromStdString(*selectedID_) : QString(); }
    void setSelectedID(const QString& id);
    QString loadLook() const;
    QString loadError() const;
    bool hasSnapshot() const { return snapshot() != nullptr; }
    bool hasGPU() const;
    QVariantMap headline() const;
    QVariantList picker() const;
    QString shownID() const;
    QVariantList rings() const;
    QVariantMap history() const;
    QString detailsNote() const;
    QVariantList detailRows() const;
    QVariantMap power() const;
    QString processesNote() const;
    QVariantList processRows() const;
    // The panel came on screen: the charts start empty, then a first reading.
    Q_INVOKABLE void open();
    // "Try again": a reading, keeping the charts.
    Q_INVOKABLE void retry();
signals:
    void contentChanged();
    void historyChanged();

protected:
    void follow(MacSession* session) override;

private:
    const GPUSnapshot* snapshot() const;
    std::optional<std::size_t> shown() const;
    bool wantsOpening_ = false;
    std::optional<std::string> selectedID_;
};

}  // namespace vintrel
