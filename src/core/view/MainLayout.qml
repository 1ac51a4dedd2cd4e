pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Pennyloft

// The frame around the tab screens: the current tab screen fills the window, and the tab bar
// floats over its lower edge as a blurred, translucent pill.
AppPage {
    id: layout

    readonly property color barText: Material.foreground

    // Room for the tab screens that lay out columns of cards; each screen centres itself within.
    maxContentWidth: ContentLayout.wideWidth
    // The tab screen shown, which handles the keyboard shortcuts meant for a screen.
    readonly property Item currentScreen: shell.currentItem

    MainLayoutState {
        id: tabState
        path: AppContext.router.shellPath
    }

    StackNavigator {
        id: shell
        objectName: "shellNavigator"
        anchors.fill: parent
        entries: AppContext.router.shellEntries
    }

    Item {
        id: tabBar
        objectName: "mainTabBar"
        anchors {
            horizontalCenter: parent.horizontalCenter
            bottom: parent.bottom
            bottomMargin: ContentLayout.tabBarMargin
        }
        // Inset 16 from the sides of a narrow window; in a wide one no wider than a readable
        // screen, under the middle of the content.
        width: Math.min(parent.width - 32, 560)
        height: ContentLayout.tabBarHeight

        RectangularGlow {
            anchors.fill: parent
            glowRadius: 12
            spread: 0.1
            cornerRadius: 32 + glowRadius
            color: Qt.rgba(0, 0, 0, ThemeController.dark ? 0.45 : 0.12)
        }

        // What lies behind the bar, blurred and cut to the pill's shape.
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: tabBar.width; height: tabBar.height; radius: 32 }
            }
            ShaderEffectSource {
                id: behindBar
                anchors.fill: parent
                sourceItem: shell
                sourceRect: Qt.rect(tabBar.x, tabBar.y, tabBar.width, tabBar.height)
                visible: false
            }
            FastBlur {
                anchors.fill: parent
                source: behindBar
                radius: 40
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 32
            color: Qt.alpha(ThemeController.surface, 0.8)
            border.width: ThemeController.dark ? 1 : 0
            border.color: Qt.rgba(1, 1, 1, 0.06)
        }

        RowLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 0

            Repeater {
                model: tabState.tabs

                delegate: Item {
                    id: tab

                    required property var modelData
                    required property int index
                    readonly property bool selected: index === tabState.selectedIndex

                    objectName: "tab_" + modelData.path
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Rectangle {
                        anchors.centerIn: parent
                        height: 44
                        radius: 22
                        width: tab.selected ? tabContent.implicitWidth + 28 : 48
                        color: tab.selected ? Qt.alpha(ThemeController.primary, 0.10) : Qt.alpha(ThemeController.primary, 0)
                        clip: true

                        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }

                        Row {
                            id: tabContent
                            anchors.centerIn: parent
                            spacing: 6

                            Icon {
                                name: tab.modelData.icon
                                size: 24
                                color: tab.selected ? ThemeController.primary : Qt.alpha(layout.barText, 0.5)
                                Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: tab.selected
                                text: tab.modelData.label
                                font.pixelSize: 14
                                font.weight: Font.Bold
                                color: ThemeController.primary
                            }
                        }
                    }

                    MouseArea {
                        id: tabMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: AppContext.router.go(tab.modelData.path)
                    }
                    ToolTip.visible: tabMouse.containsMouse
                    ToolTip.text: AppShortcuts.tooltip(tab.modelData.label, "tab" + (tab.index + 1))
                }
            }
        }
    }

    // The start hook runs once, after the layout's first frame is on screen.
    Connections {
        target: layout.Window.window
        enabled: !layout.started
        function onFrameSwapped() {
            layout.started = true;
            AppContext.mainLayoutShown(layout);
        }
    }
    property bool started: false
}
