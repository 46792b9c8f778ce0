import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// The account card: the view of the controller's phase, then its notice and
// problem. Everything in it stops responding while an action runs. The
// recovery text and the saved-key tick live as long as the section.
SettingsSection {
    id: section
    required property AccountModel model
    readonly property QtObject account: model.account
    property string recoveryText: ""
    property bool savedKey: false
    title: "Account and sync"
    subtitle: model.subtitle
    icon: "person.crop.circle.fill"

    ColumnLayout {
        objectName: "accountContent"
        Layout.fillWidth: true
        spacing: 12
        enabled: !section.model.busy

        SignedOutRow {
            visible: section.model.phaseView === "signedOut"
            model: section.model
        }
        SetupCards {
            visible: section.model.phaseView === "createVault" || section.model.phaseView === "approveOrRecover"
            section: section
        }
        RecoveryKeyRow {
            visible: section.model.phaseView === "recoveryKey"
            section: section
        }
        ReadyCard {
            visible: section.model.phaseView === "ready"
            model: section.model
        }
        StatusLine {
            objectName: "notice"
            visible: section.model.notice !== ""
            icon: "checkmark.circle.fill"
            text: section.model.notice
            color: Theme.teal
        }
        StatusLine {
            objectName: "problem"
            visible: section.model.problem !== ""
            icon: "exclamationmark.triangle.fill"
            text: section.model.problem
            color: Theme.critical
        }
    }
}
