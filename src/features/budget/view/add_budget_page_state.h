#pragma once

#include "core/state/list_source.h"
#include "core/view/content_view.h"
#include "features/account/controller/account_choice.h"
#include "features/budget/models/budget_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The budget editor: a month, an account and a monthly limit, written through setBudget. Every
// opening starts from the current month, no account and an empty limit; the fields are checked
// only on save, and the screen closes once the budget is written.
class AddBudgetPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentView::State body READ body NOTIFY accountsChanged)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY accountsChanged)
    Q_PROPERTY(QStringList accountNames READ accountNames NOTIFY accountsChanged)
    Q_PROPERTY(int accountIndex READ accountIndex WRITE setAccountIndex NOTIFY accountsChanged)
    Q_PROPERTY(QString month READ month WRITE setMonth NOTIFY fieldsChanged)
    Q_PROPERTY(QString limit READ limit WRITE setLimit NOTIFY fieldsChanged)
    Q_PROPERTY(QString monthError READ monthError NOTIFY fieldsChanged)
    Q_PROPERTY(QString limitError READ limitError NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Services
    {
        ListSource<AccountModel> accounts;
        std::function<QCoro::Task<>(BudgetModel)> setBudget;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit AddBudgetPageState(QObject *parent = nullptr);
    explicit AddBudgetPageState(Services services, QObject *parent = nullptr);

    // What the body shows for the account collection: Empty when it holds no account,
    // Content for the form.
    ContentView::State body() const;
    // The error ("加载失败: …") or the empty text ("请先添加一个账户") shown instead of the form.
    QString bodyText() const;
    QStringList accountNames() const { return m_accounts.names(); }
    int accountIndex() const { return m_accounts.chosenIndex(); }
    void setAccountIndex(int index) { m_accounts.choose(index); }

    QString month() const { return m_month; }
    void setMonth(const QString &month);
    QString limit() const { return m_limit; }
    void setLimit(const QString &limit);
    QString monthError() const { return m_monthError; }
    QString limitError() const { return m_limitError; }
    bool busy() const { return m_busy; }

    // The save button: checks the fields and the account, then writes the budget.
    Q_INVOKABLE void saveBudget();

Q_SIGNALS:
    void accountsChanged();
    void fieldsChanged();
    void busyChanged();
    void message(const QString &text);
    // The budget is written: the editor goes back.
    void closeRequested();

private:
    bool checkFields();
    void setBusy(bool busy);
    QCoro::Task<> runSave(BudgetModel budget);

    Services m_services;
    AccountChoice m_accounts;
    QString m_month;
    QString m_limit;
    QString m_monthError;
    QString m_limitError;
    bool m_busy = false;
};
