#pragma once

#include <QObject>

namespace vintrel {

// Tells when the user uses the app (a left or right click, a key, the scroll
// wheel; moving the mouse does not count) and when the app becomes active
// or inactive. Watches every event the application receives; main thread.
class ActivityWatcher final : public QObject {
    Q_OBJECT

public:
    explicit ActivityWatcher(QObject* parent = nullptr);
    ~ActivityWatcher() override;

    // Whether the application is active now; true without a GUI application.
    static bool applicationIsActive();

signals:
    void input();
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void applicationStateChanged(Qt::ApplicationState state);
};

}  // namespace vintrel
