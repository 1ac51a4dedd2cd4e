#pragma once

// Imports the plugin of every QML module the window uses. The modules are static libraries, so
// the program that loads the window includes this once, in the file with its main(), links
// pennyloft_qml_plugins and hands each engine to useQmlModules().

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The modules' qmldir files lie in the resources below :/qt/qml, where a feature's screen finds
// `import Pennyloft`. Qt 6.4's engine does not look there by itself.
inline void useQmlModules(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

Q_IMPORT_QML_PLUGIN(PennyloftPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_AiAnalysisPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_AssetPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_BudgetPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_CashbackPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_ImportPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_InvestmentPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_StatisticsPlugin)
Q_IMPORT_QML_PLUGIN(Pennyloft_TransactionPlugin)
