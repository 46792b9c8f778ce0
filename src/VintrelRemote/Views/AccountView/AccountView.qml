import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// The account page: the header and the account section, in a column at most
// 820 wide. Showing it asks the controller to refresh a stale profile.
Item {
    id: page
    objectName: "accountPage"
    required property QtObject root

    AccountModel {
        id: account
        account: page.root.accountController
    }
    Component.onCompleted: if (page.root.accountController) page.root.accountController.refreshIfStale()

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            x: 28
            y: 36
            width: Math.min(820, scroll.availableWidth - 56)
            spacing: 20
            PageHeader {
                objectName: "pageHeader"
                Layout.fillWidth: true
                title: "Account"
                subtitle: "Your Vintrel account and its sync. Changes to the account itself are made on the web."
            }
            AccountSection { model: account }
            Item { implicitHeight: 8 }
        }
    }
}
