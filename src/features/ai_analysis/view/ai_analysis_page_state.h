#pragma once

#include "features/budget/models/budget_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AiAnalysisController;
class AiConfigProvider;

// The AI check-up screen: the main button that asks for a report on the current budgets and
// latest transactions, the report card showing the program-wide report state, and the
// settings control with its dialog.
class AiAnalysisPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Card card READ card NOTIFY changed)
    Q_PROPERTY(QString reportText READ reportText NOTIFY changed)
    // "生成失败: " and the failure's text.
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // The main button is disabled while this is true.
    Q_PROPERTY(bool generating READ generating NOTIFY changed)

public:
    // What the report card shows: the hint (no report, or an empty one), the progress, the
    // report, or the failure.
    enum class Card
    {
        Hint,
        InProgress,
        Report,
        Failed
    };
    Q_ENUM(Card)

    struct Services
    {
        AiAnalysisController *controller = nullptr;
        AiConfigProvider *config = nullptr;
        // The lists as they are at the moment of asking; nothing for a collection that has no
        // list yet.
        std::function<std::optional<QList<BudgetModel>>()> currentBudgets;
        std::function<std::optional<QList<TransactionModel>>()> currentTransactions;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit AiAnalysisPageState(QObject *parent = nullptr);
    AiAnalysisPageState(Services services, QObject *parent = nullptr);

    Card card() const;
    QString reportText() const;
    QString failureText() const;
    bool generating() const;

    // The main button: builds the prompt from the budgets and transactions as they are now
    // and asks for a report. Does nothing while a report is being made.
    Q_INVOKABLE void generate();

    // The settings control: asks for the dialog with the current settings once they have
    // loaded; before that it does nothing.
    Q_INVOKABLE void openSettings();
    // The same, waiting for the settings when they are still loading (for a location that
    // opens the dialog).
    Q_INVOKABLE void openSettingsOnceLoaded();
    // "保存" of the dialog: the three texts without blanks around them are saved; the dialog
    // does not wait for the save.
    Q_INVOKABLE void saveSettings(const QString &baseUrl, const QString &apiKey, const QString &modelName);

Q_SIGNALS:
    void changed();
    void settingsDialogRequested(const QString &baseUrl, const QString &apiKey, const QString &modelName);

private:
    Services m_services;
};
