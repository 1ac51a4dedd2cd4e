#pragma once

#include "core/state/list_source.h"
#include "core/view/content_view.h"
#include "features/account/controller/account_choice.h"
#include "features/cashback/models/cashback_model.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The cashback form for one expense: the receiving account (no default) and the amount,
// booked through recordCashback at the moment of saving. The amount is checked only on save;
// a failed booking keeps the form and its values, a successful one closes it.
class AddCashbackPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 expenseId READ expenseId WRITE setExpenseId NOTIFY expenseIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY expenseIdChanged)
    Q_PROPERTY(ContentView::State body READ body NOTIFY accountsChanged)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY accountsChanged)
    Q_PROPERTY(QStringList accountNames READ accountNames NOTIFY accountsChanged)
    Q_PROPERTY(int accountIndex READ accountIndex WRITE setAccountIndex NOTIFY accountsChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY fieldsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY fieldsChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)

public:
    struct Services
    {
        ListSource<AccountModel> accounts;
        std::function<QCoro::Task<>(CashbackModel)> recordCashback;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit AddCashbackPageState(QObject *parent = nullptr);
    explicit AddCashbackPageState(Services services, QObject *parent = nullptr);

    // The expense the cashback is for (the route's expenseId).
    qint64 expenseId() const { return m_expenseId; }
    void setExpenseId(qint64 expenseId);
    // "录入返现 (单号 #41)"
    QString title() const;

    // What the body shows for the account collection: Empty when it holds no account,
    // Content for the form.
    ContentView::State body() const;
    // The error ("出错了: …") or the empty text ("请先添加账户") shown instead of the form.
    QString bodyText() const;
    QStringList accountNames() const { return m_accounts.names(); }
    int accountIndex() const { return m_accounts.chosenIndex(); }
    void setAccountIndex(int index) { m_accounts.choose(index); }

    QString amount() const { return m_amount; }
    void setAmount(const QString &amount);
    QString amountError() const { return m_amountError; }
    bool isSaving() const { return m_isSaving; }

    // The save button: checks the amount and the account, then books the cashback.
    Q_INVOKABLE void saveCashback();

Q_SIGNALS:
    void expenseIdChanged();
    void accountsChanged();
    void fieldsChanged();
    void isSavingChanged();
    void message(const QString &text);
    // The cashback is booked: the form goes back.
    void closeRequested();

private:
    bool checkFields();
    void setSaving(bool saving);
    QCoro::Task<> runSave(CashbackModel cashback);

    Services m_services;
    AccountChoice m_accounts;
    qint64 m_expenseId = 0;
    QString m_amount;
    QString m_amountError;
    bool m_isSaving = false;
};
