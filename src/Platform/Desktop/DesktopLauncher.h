#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "Platform/Desktop/SSHTerminal.h"

namespace vintrel {

// Hands addresses and folders to the desktop's own programs: the default
// handler of a URL (xdg-open), a terminal program for SSH logins, the file
// manager for a folder. Each launch reports whether the program started: one
// that is missing, cannot run, or fails at once (a non-zero exit within the
// settle time) is a failed launch; one still running then, or done with
// success, is a launch. Programs run in a session of their own and outlive
// the console.
class DesktopLauncher final : public QObject {
    Q_OBJECT

public:
    explicit DesktopLauncher(QObject* parent = nullptr);

    // The launcher the screens share: a launch it started outlives the screen.
    static DesktopLauncher& shared();

    // xdg-open in its generic mode waits for the handler it starts, so a
    // handler that fails does so within this time.
    static constexpr std::chrono::milliseconds defaultSettleTime{1500};
    void setSettleTime(std::chrono::milliseconds time) { settleTime_ = time; }

    // The program is looked up on the search path unless it is a path.
    QCoro::Task<bool> launch(LaunchPlan plan);
    QCoro::Task<bool> openURL(QString url);
    QCoro::Task<bool> openSSH(SSHTerminal choice, std::string url, std::vector<std::string> command);
    // The desktop's file manager shows the folder (through its D-Bus
    // interface); where none answers, the folder's default handler opens it.
    QCoro::Task<bool> showFolder(QString path);

    // The programs installed on the search path.
    static ProgramFinder searchPath();

private:
    std::chrono::milliseconds settleTime_ = defaultSettleTime;
};

}  // namespace vintrel
