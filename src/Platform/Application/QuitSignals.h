#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace vintrel {

// SIGTERM, SIGINT and SIGHUP (shutdown, logout, `kill`, Ctrl+C) as an
// ordinary quit: the handler only writes the signal's number into a pipe,
// and the event loop reads it and emits quitRequested(), so quitting saves
// like closing the window does. After its first delivery a signal has its
// default effect again: a second Ctrl+C ends a console stuck on quitting.
// One per process, made on the main thread.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    // The default handlers come back.
    ~QuitSignals() override;

signals:
    void quitRequested(int signal);

private:
    void readPending();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vintrel
