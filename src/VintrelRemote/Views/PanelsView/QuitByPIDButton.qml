import QtQuick
import VintrelRemote.Theme

// "Quit…" on a row that knows only a process id: the panel fetches a fresh
// list and finds the process there before anything is asked or sent, so
// the confirmation names the process as it is now.
TipButton {
    required property QtObject host
    required property int pid
    objectName: "quitButton"
    text: "Quit\u2026"
    usable: host.actionsAllowed
    help: host.quitHelp
    onClicked: host.quitByPID(pid)
}
