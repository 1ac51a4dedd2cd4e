pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pennyloft

// The root window: title, the two themes, the root navigator, notices and the transient
// messages.
ApplicationWindow {
    id: root

    title: "Pennyloft"
    // Shown by the program once it knows where (WindowPlaceKeeper).
    visible: false

    Material.theme: ThemeController.dark ? Material.Dark : Material.Light
    Material.primary: ThemeController.primary
    Material.accent: ThemeController.primary
    Material.background: ThemeController.background
    Material.foreground: ThemeController.text

    color: Material.backgroundColor

    // Escape and Alt+Left go back: the "back" shortcut below (AppShortcuts), which a screen
    // may handle itself; an open popup closes on Escape on its own.
    FocusScope {
        id: content
        anchors.fill: parent
        focus: true

        StackNavigator {
            id: rootNavigator
            objectName: "rootNavigator"
            anchors.fill: parent
            entries: AppContext.router.rootEntries
        }

        TransientMessage {
            // Above the floating tab bar while the main layout is on top.
            bottomOffset: AppContext.router.rootEntries.length === 1 && AppContext.router.shellPath !== "" ? ContentLayout.floatingButtonMargin : ContentLayout.tabBarMargin
        }
    }

    // A change of theme is one cross-fade: a picture of the window as it was is taken first,
    // the theme changes under it, and the picture fades out over the theme's transition, so
    // that every colour, the controls' own included, changes over the same time.
    Image {
        id: themeFade
        objectName: "themeFade"

        property var picture // the grab's result: its url is valid while it lives

        anchors.fill: parent
        visible: false
        cache: false

        NumberAnimation on opacity {
            id: fadeOut
            running: false
            from: 1
            to: 0
            duration: ThemeController.transitionMs
            onFinished: themeFade.visible = false
        }
    }
    Connections {
        target: ThemeController
        function onChangeRequested() {
            const taking = content.grabToImage(function(picture) {
                themeFade.picture = picture;
                themeFade.source = picture.url;
                themeFade.opacity = 1;
                themeFade.visible = true;
                ThemeController.applyChange();
                fadeOut.restart();
            });
            if (!taking)
                ThemeController.applyChange();
        }
    }

    // A notice that must not pass unseen, such as a damaged database moved aside at start.
    ConfirmDialog {
        id: notice
        objectName: "noticeDialog"
        title: AppContext.noticeTitle
        message: AppContext.noticeText
        iconName: "warning"
        iconColor: ThemeController.warning
        cancelVisible: false
        confirmText: "知道了"
        confirmColor: ThemeController.primary
        dismissible: false
        onClosed: AppContext.dismissNotice()

        function showIfAny() {
            if (AppContext.noticeText !== "")
                open();
        }
        Component.onCompleted: showIfAny()
        Connections {
            target: AppContext
            function onNoticeChanged() { notice.showIfAny() }
        }
    }

    // The keyboard shortcuts of AppShortcuts' table. The screen on top handles an action
    // itself when its shortcutActions name it; otherwise the table's fallback runs. While a
    // dialog or sheet is open, Qt keeps these from firing and the popup handles Escape.
    Instantiator {
        model: AppShortcuts.entries
        delegate: Shortcut {
            required property var modelData
            sequences: modelData.sequences
            autoRepeat: false
            onActivated: root.runShortcut(modelData.action)
        }
    }

    // The screen the user sees: the pushed screen on top, or the main layout's current tab.
    function topScreen() {
        const top = rootNavigator.currentItem
        return top instanceof MainLayout ? top.currentScreen : top
    }
    function runShortcut(action) {
        const screen = topScreen()
        const own = screen && screen.shortcutActions ? screen.shortcutActions[action] : undefined
        if (own)
            own()
        else if (rootActions[action])
            rootActions[action](screen)
        else
            AppShortcuts.trigger(action)
    }

    // Actions of the whole window rather than of one screen, run for the screen on top.
    readonly property var rootActions: ({
        export: screen => {
            // Signed out there is no ledger to export.
            if (AppContext.router.shellPath === "")
                return
            const action = AppContext.globalAction("export")
            if (!action)
                return
            action.screen = screen
            action.trigger()
        }
    })
}
